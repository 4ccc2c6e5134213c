/*
 * Keeps a position between 0 and maximum() and converts it to and from a thumb's place on the
 * track. track() and thumb() compute their spans afresh from the rectangle, range, page and
 * position, so painting and hit-testing agree. press() records which part was hit, and drag() acts
 * only on a held thumb. Position changes asked for by presses and drags pass through scrollTo(),
 * which clamps them.
 */
#include "forms/ScrollBar.h"

#include "forms/Outline.h"
#include "forms/Types.h"

#include <algorithm>

namespace forms {

namespace {

// The shortest thumb, in pixels along the bar; a track shorter than this shows none.
constexpr int MinThumb = 8;

// A raised button face: light above and left, black and then shadow below
// and right.
void raised(platform::Surface& s, const platform::Rect& r) {
    s.fill(r, clBtnFace);
    drawOutline(s, r, clBtnHighlight, clBlack);
    drawOutline(s, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, clBtnFace, clBtnShadow);
}

// A black arrow of four rows in the middle of `r`, pointing the way `dx`,
// `dy` says (one of them -1 or 1).
void arrow(platform::Surface& s, const platform::Rect& r, int dx, int dy) {
    // The rows sit at -2, -1, 0 and 1 along the direction with half widths 3, 2, 1 and 0; pointing
    // up (dy = -1), the base is at cy + 2 and the tip at cy - 1.
    const int cx = (r.left + r.right - 1) / 2, cy = (r.top + r.bottom - 1) / 2;
    for (int row = 0; row < 4; ++row) {
        const int half = 3 - row; // the tip row is one pixel
        const int at = row - 2;   // from the base to the tip
        if (dx == 0)
            s.drawLine({cx - half, cy + at * dy}, {cx + half, cy + at * dy}, clBlack);
        else
            s.drawLine({cx + at * dx, cy - half}, {cx + at * dx, cy + half}, clBlack);
    }
}

} // namespace

void ScrollBar::layout(const platform::Rect& bar, int range, int page) {
    bar_ = bar;
    range_ = range;
    page_ = page;
    if (bar_.empty()) {
        position_ = 0;
        held_ = Part::None;
    }
    // maximum() uses the new range and page, so this must follow them: position 80 with range 200
    // and page 150 drops to 50.
    position_ = std::clamp(position_, 0, maximum());
}

bool ScrollBar::scrollTo(int position) {
    const int before = position_;
    position_ = std::clamp(position, 0, maximum());
    return position_ != before;
}

int ScrollBar::along(platform::Point at) const {
    return kind_ == Kind::Horizontal ? at.x - bar_.left : at.y - bar_.top;
}

ScrollBar::Span ScrollBar::track() const {
    const int length = kind_ == Kind::Horizontal ? bar_.width() : bar_.height();
    // The arrows shrink on a short bar so that they never overlap: length 20 gives two of 10 and
    // no track, length 100 gives two of 16 and a track of 68.
    const int arrows = std::min(Size, length / 2);
    return {arrows, std::max(0, length - 2 * arrows)};
}

ScrollBar::Span ScrollBar::thumb() const {
    const Span t = track();
    if (range_ <= 0 || t.length < MinThumb)
        return {t.start, 0};
    // With a track of 68 from 16, page 100, range 400 and position 150, the length is 68 * 100 /
    // 400 = 17, the room 51, and the start 16 + 51 * 150 / 300 = 41.
    const int length = std::clamp(t.length * page_ / range_, MinThumb, t.length);
    const int room = t.length - length;
    const int max = maximum();
    return {t.start + (max > 0 ? room * position_ / max : 0), length};
}

platform::Rect ScrollBar::across(Span span) const {
    if (kind_ == Kind::Horizontal)
        return {bar_.left + span.start, bar_.top, bar_.left + span.start + span.length,
                bar_.bottom};
    return {bar_.left, bar_.top + span.start, bar_.right, bar_.top + span.start + span.length};
}

bool ScrollBar::press(platform::Point at) {
    const int a = along(at);
    const Span t = track(), th = thumb();
    if (a < t.start) {
        held_ = Part::Less;
        return scrollBy(-Step);
    }
    if (a >= t.start + t.length) {
        held_ = Part::More;
        return scrollBy(Step);
    }
    if (a >= th.start && a < th.start + th.length) {
        held_ = Part::Thumb;
        grab_ = a - th.start;
        return false;
    }
    held_ = Part::Track;
    return scrollBy(a < th.start ? -page_ : page_);
}

bool ScrollBar::drag(platform::Point at) {
    if (held_ != Part::Thumb)
        return false;
    const Span t = track(), th = thumb();
    const int room = t.length - th.length;
    // A thumb that fills the track has nowhere to go, and the division below needs room above 0.
    if (room <= 0)
        return false;
    const int start = std::clamp(along(at) - grab_ - t.start, 0, room);
    // The inverse of thumb(), rounded to nearest: with room 51 and maximum 300, start 10 gives
    // 3025 / 51 = 59, and start 51 reaches exactly 300.
    return scrollTo((start * maximum() + room / 2) / room);
}

void ScrollBar::paint(platform::Surface& surface) const {
    if (!shown())
        return;
    const Span t = track();
    const bool horizontal = kind_ == Kind::Horizontal;
    surface.fill(across(t), clBtnHighlight);
    const platform::Rect less = across({0, t.start});
    const platform::Rect more = across({t.start + t.length, t.start});
    raised(surface, less);
    raised(surface, more);
    arrow(surface, less, horizontal ? -1 : 0, horizontal ? 0 : -1);
    arrow(surface, more, horizontal ? 1 : 0, horizontal ? 0 : 1);
    const Span th = thumb();
    if (th.length > 0)
        raised(surface, across(th));
}

} // namespace forms
