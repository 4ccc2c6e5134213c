// The pixel surface a null window lends its client while it paints.
#pragma once

#include "platform/null/NullPlatform.h"

namespace platform::null {

// Every pixel written is clipped to the painted area, the clip and the
// window's shape.  Text is drawn as a box of its measured extent in its
// colour, and recorded for the test to read.
class NullSurface final : public Surface {
public:
    NullSurface(NullWindow& window, const Rect& area);

    void setClip(const Rect& clip) override;
    void fill(const Rect& area, Colour colour) override;
    void drawImage(const Image& image, Point at) override;
    void drawLine(Point from, Point to, Colour colour) override;
    void drawText(Point at, std::string_view text, const Font& font, Colour colour) override;
    void drawFocusRect(const Rect& rect) override;

private:
    void put(int x, int y, Colour colour);
    template <class Paint> void forEachPixel(const Rect& r, Paint pixel);

    NullWindow& window_;
    Rect area_;
    Rect clip_;
};

} // namespace platform::null
