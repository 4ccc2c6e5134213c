// A scroll bar, as a form shows one when its client area is smaller than
// its controls (ScrollArea.h).
//
// A bar is a plain classic one along one edge of the client area: an arrow
// button at each end, the track between them and a thumb sized to the part
// that shows, all in the button colours.  An arrow click moves by Step, a
// click on the track by a page, the thumb follows the pointer while it is
// held.  A scroll area owns two of them, lays them out whenever the form's
// size or its controls change, and hands them the left button's presses.
#pragma once

#include "platform/Platform.h"

namespace forms {

class ScrollBar {
public:
    enum class Kind { Horizontal, Vertical };
    static constexpr int Size = 16; // the bar's thickness at 96 dpi
    static constexpr int Step = 8;  // one arrow click, in pixels

    explicit ScrollBar(Kind kind) : kind_(kind) {}

    // Lays the bar out on `bar` (client pixels) for content `range` pixels
    // long of which `page` show.  An empty `bar` hides it and scrolls back
    // to 0; the position stays within 0 to range - page.
    void layout(const platform::Rect& bar, int range, int page);
    bool shown() const { return !bar_.empty(); }
    const platform::Rect& rect() const { return bar_; }
    int position() const { return position_; }
    // Each returns whether the position changed.
    bool scrollTo(int position);
    bool scrollBy(int delta) { return scrollTo(position_ + delta); }
    // A left press at `at`, inside the bar: an arrow steps, the track pages
    // towards the point, the thumb is taken hold of.
    bool press(platform::Point at);
    // The pointer moved while the press is held: a held thumb follows it.
    bool drag(platform::Point at);
    void release() { held_ = Part::None; }
    bool held() const { return held_ != Part::None; }

    void paint(platform::Surface& surface) const;

private:
    enum class Part { None, Less, More, Track, Thumb };
    struct Span {
        int start, length;
    };

    int along(platform::Point at) const;
    // The track between the arrows and the thumb on it, along the bar.
    Span track() const;
    Span thumb() const;
    int maximum() const { return range_ > page_ ? range_ - page_ : 0; }
    platform::Rect across(Span span) const;

    Kind kind_;
    platform::Rect bar_;
    int range_ = 0;
    int page_ = 0;
    int position_ = 0;
    Part held_ = Part::None;
    int grab_ = 0; // where on the thumb it was taken hold of
};

} // namespace forms
