/*
 * Joins two scroll bars into one offset and draws the controls moved by it. layout() decides which
 * bars show, and view(), press() and paint() work from its result. press() picks the bar that
 * drag() then feeds until release(). changed_ is called when a bar's position moves, or when
 * layout() alters a bar's rectangle or the offset. paint() hands the controls that show a
 * ShiftedSurface, which moves their drawing and confines it to their visible part.
 */
#include "forms/ScrollArea.h"

#include "forms/Controls.h"

namespace forms {

void ScrollArea::layout(platform::Size client, platform::Size extent) {
    client_ = client;
    constexpr int S = ScrollBar::Size;
    bool horz = extent.width > client.width, vert = extent.height > client.height;
    // With a 100 x 100 client and an extent of 100 x 110 the vertical bar shows and leaves 84
    // pixels of width, so the horizontal one shows too. One pass is enough: a horizontal bar added
    // by the second line was caused by a vertical one that already shows.
    vert = vert || (horz && extent.height > client.height - S);
    horz = horz || (vert && extent.width > client.width - S);
    const platform::Rect before[] = {horz_.rect(), vert_.rect()};
    const platform::Point scrolledBefore = offset();
    const int viewWidth = client.width - (vert ? S : 0);
    const int viewHeight = client.height - (horz ? S : 0);
    horz_.layout(horz ? platform::Rect{0, client.height - S, viewWidth, client.height}
                      : platform::Rect{},
                 extent.width, viewWidth);
    vert_.layout(vert ? platform::Rect{client.width - S, 0, client.width, viewHeight}
                      : platform::Rect{},
                 extent.height, viewHeight);
    // If only the held bar goes, held_ stays set until release(), but that bar has dropped its own
    // hold and drag() moves nothing.
    if (!horz_.shown() && !vert_.shown())
        held_ = nullptr;
    if (before[0] != horz_.rect() || before[1] != vert_.rect() || scrolledBefore != offset())
        changed_();
}

platform::Rect ScrollArea::view() const {
    return {0, 0, vert_.shown() ? vert_.rect().left : client_.width,
            horz_.shown() ? horz_.rect().top : client_.height};
}

// The result tells whether a bar was hit, not whether it moved: an arrow pressed at the end of the
// range still takes the press. The corner between two showing bars belongs to neither and gives
// false.
bool ScrollArea::press(platform::Point at) {
    for (ScrollBar* bar : {&horz_, &vert_}) {
        if (bar->shown() && bar->rect().contains(at)) {
            held_ = bar;
            if (bar->press(at))
                changed_();
            return true;
        }
    }
    return false;
}

void ScrollArea::drag(platform::Point at) {
    if (held_ != nullptr && held_->drag(at))
        changed_();
}

void ScrollArea::release() {
    if (held_ != nullptr)
        held_->release();
    held_ = nullptr;
}

void ScrollArea::wheel(int clicks) {
    // One click towards the user (-1) scrolls 1 * 3 * 8 = 24 pixels down.
    scrollBy(vert_, -clicks * 3 * ScrollBar::Step);
}

void ScrollArea::scrollBy(ScrollBar& bar, int delta) {
    if (bar.shown() && bar.scrollBy(delta))
        changed_();
}

void ScrollArea::paint(
    platform::Surface& surface, const platform::Rect& area, std::span<TControl* const> controls,
    const std::function<void(TControl&, platform::Surface&)>& paintControl) const {
    // An offset of (0, 40) gives a shift of (0, -40), so a control whose top is 50 is drawn at 10.
    const platform::Point shift{-offset().x, -offset().y};
    const platform::Rect shown = view().intersection(area);
    for (TControl* control : controls) {
        if (!control->visible())
            continue;
        const platform::Rect box = control->boundsRect();
        const platform::Rect clip = platform::Rect{box.left + shift.x, box.top + shift.y,
                                                   box.right + shift.x, box.bottom + shift.y}
                                        .intersection(shown);
        if (clip.empty())
            continue;
        ShiftedSurface shifted(surface, shift, clip);
        paintControl(*control, shifted);
    }
    for (const ScrollBar* bar : {&horz_, &vert_}) {
        const platform::Rect clip = bar->rect().intersection(area);
        if (clip.empty())
            continue;
        // The last control may have left its own clip on the surface, so each bar sets one again.
        surface.setClip(clip);
        bar->paint(surface);
    }
}

ShiftedSurface::ShiftedSurface(platform::Surface& to, platform::Point offset,
                               const platform::Rect& limit)
    : to_(to), offset_(offset), limit_(limit) {
    // Set at once, so that a control which never calls setClip() is confined too.
    to_.setClip(limit_);
}

void ShiftedSurface::setClip(const platform::Rect& clip) {
    // The limit is already in real client pixels, so only `clip` is moved; intersecting them keeps
    // a control from widening its area.
    to_.setClip(moved(clip).intersection(limit_));
}

void ShiftedSurface::fill(const platform::Rect& area, platform::Colour colour) {
    to_.fill(moved(area), colour);
}

void ShiftedSurface::drawImage(const platform::Image& image, platform::Point at) {
    to_.drawImage(image, moved(at));
}

void ShiftedSurface::drawLine(platform::Point from, platform::Point to, platform::Colour colour) {
    to_.drawLine(moved(from), moved(to), colour);
}

void ShiftedSurface::drawText(platform::Point at, std::string_view text, const platform::Font& font,
                              platform::Colour colour) {
    to_.drawText(moved(at), text, font, colour);
}

void ShiftedSurface::drawFocusRect(const platform::Rect& rect) {
    to_.drawFocusRect(moved(rect));
}

} // namespace forms
