// The scrolled view of a form's client area (TForm's AutoScroll): both
// scroll bars, the scroll offset, the bar the left button holds, and the
// drawing of the controls moved by the offset.
//
// When the client area is smaller than the extent of the controls (their
// right and bottom edges, alClient ones aside), a bar shows along its bottom
// and/or right edge; a bar that shows takes room from the other direction,
// which may then need its bar too.  The controls keep their places: they are
// drawn and hit-tested moved by the offset, clipped to the view, the area
// the bars leave.  A left press on a bar is the bar's until its release; the
// wheel scrolls vertically.  Once everything fits again the bars go and the
// offset is 0.  Whatever changes what shows is told through the callback
// given at construction (the form repaints).
#pragma once

#include "forms/ScrollBar.h"

#include <functional>
#include <span>

namespace forms {

class TControl;

class ScrollArea {
public:
    explicit ScrollArea(std::function<void()> changed) : changed_(std::move(changed)) {}

    // Lays the bars out for a client area of `client` and controls reaching
    // as far as `extent`.
    void layout(platform::Size client, platform::Size extent);

    const ScrollBar& horzScrollBar() const { return horz_; }
    const ScrollBar& vertScrollBar() const { return vert_; }
    // The client area the bars leave to the controls.
    platform::Rect view() const;
    platform::Point offset() const { return {horz_.position(), vert_.position()}; }
    // A client point as the controls' places have it.
    platform::Point toContent(platform::Point at) const {
        return {at.x + offset().x, at.y + offset().y};
    }

    // A left press at `at`, outside the view: true when a bar took hold of
    // it (the caller captures the mouse until release()).
    bool press(platform::Point at);
    bool holding() const { return held_ != nullptr; }
    // The pointer moved while a bar is held.
    void drag(platform::Point at);
    void release();
    // Wheel clicks, away from the user positive: three steps each, upwards.
    void wheel(int clicks);

    // Draws the visible `controls` moved by the offset, each by
    // `paintControl` on a surface clipped to its rectangle and the view,
    // then the bars; all within `area`.
    void paint(platform::Surface& surface, const platform::Rect& area,
               std::span<TControl* const> controls,
               const std::function<void(TControl&, platform::Surface&)>& paintControl) const;

private:
    void scrollBy(ScrollBar& bar, int delta);

    std::function<void()> changed_;
    platform::Size client_;
    ScrollBar horz_{ScrollBar::Kind::Horizontal};
    ScrollBar vert_{ScrollBar::Kind::Vertical};
    ScrollBar* held_ = nullptr; // the bar the left button was pressed on
};

// Forwards drawing moved by `offset` and clipped to `limit` (real client
// pixels), so that controls draw at their own places and scroll with it.
class ShiftedSurface final : public platform::Surface {
public:
    ShiftedSurface(platform::Surface& to, platform::Point offset, const platform::Rect& limit);

    void setClip(const platform::Rect& clip) override;
    void fill(const platform::Rect& area, platform::Colour colour) override;
    void drawImage(const platform::Image& image, platform::Point at) override;
    void drawLine(platform::Point from, platform::Point to, platform::Colour colour) override;
    void drawText(platform::Point at, std::string_view text, const platform::Font& font,
                  platform::Colour colour) override;
    void drawFocusRect(const platform::Rect& rect) override;

private:
    platform::Point moved(platform::Point p) const { return {p.x + offset_.x, p.y + offset_.y}; }
    platform::Rect moved(const platform::Rect& r) const {
        return {r.left + offset_.x, r.top + offset_.y, r.right + offset_.x, r.bottom + offset_.y};
    }

    platform::Surface& to_;
    platform::Point offset_;
    platform::Rect limit_;
};

} // namespace forms
