// The scroll bars a form shows when its client area is smaller than its
// controls (TForm's AutoScroll), and the surface that draws the controls
// moved by the scroll offset.
//
// A bar is a plain classic one along one edge of the client area: an arrow
// button at each end, the track between them and a thumb sized to the part
// that shows, all in the button colours.  An arrow click moves by Step, a
// click on the track by a page, the thumb follows the pointer while it is
// held.  The form owns two of them, lays them out whenever its size or its
// controls change, and routes the left button's presses on them here.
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
