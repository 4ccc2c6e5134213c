// The drawing surface lent to a window's client while it paints.
//
// Everything lands in the window's back buffer, a top-down 32-bit DIB
// section whose pixels are 0x00RRGGBB as Colour is.  Fills, lines and
// pictures are written straight into its memory, clipped to one rectangle
// (the painted area, narrowed by setClip): a picture (Win32Image, the
// pixels copied once when it is made) skips its transparent pixels (alpha
// 0) and those of its key colour, exactly, with no blending.
// Text and the focus rectangle are GDI's, drawn into the same buffer
// through its memory DC with the same clip selected.  GdiFlush comes
// before memory is touched after GDI drew, since GDI may batch.
#include "platform/Line.h"
#include "platform/win32/Internal.h"

#include <stdexcept>

namespace platform::win32 {

Win32Surface::Win32Surface(Win32Platform& platform, HDC dc, std::uint32_t* bits, Size size,
                           const Rect& area)
    : platform_(platform), dc_(dc), bits_(bits), size_(size),
      area_(area.intersection({0, 0, size.width, size.height})), clip_(area_) {
    setClip(area_);
}

Win32Surface::~Win32Surface() {
    if (abandoned_)
        return;
    SelectClipRgn(dc_, nullptr);
    GdiFlush();
}

void Win32Surface::setClip(const Rect& clip) {
    clip_ = clip.intersection(area_);
    HRGN region = CreateRectRgn(clip_.left, clip_.top, clip_.right, clip_.bottom);
    SelectClipRgn(dc_, region); // copies it
    DeleteObject(region);
}

void Win32Surface::fill(const Rect& area, Colour colour) {
    const Rect r = area.intersection(clip_);
    if (r.empty())
        return;
    GdiFlush();
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = bits_ + std::size_t(y) * std::size_t(size_.width);
        std::fill(row + r.left, row + r.right, colour & 0xffffff);
    }
}

Win32Image::Win32Image(Win32Platform& platform, const ImageView& pixels, std::optional<Colour> key)
    : platform_(&platform), key_(key ? std::optional<Colour>(*key & 0xffffff) : std::nullopt) {
    if (pixels.width > 0 && pixels.height > 0 && pixels.pixels != nullptr) {
        size_ = {pixels.width, pixels.height};
        pixels_.assign(pixels.pixels,
                       pixels.pixels + std::size_t(size_.width) * std::size_t(size_.height));
    }
    platform.images_.push_back(this);
}

Win32Image::~Win32Image() {
    if (platform_ != nullptr)
        std::erase(platform_->images_, this);
}

const platform::Platform* Win32Image::owner() const {
    return platform_;
}

std::unique_ptr<platform::Image> Win32Platform::createImage(const ImageView& pixels,
                                                            std::optional<Colour> key) {
    return std::make_unique<Win32Image>(*this, pixels, key);
}

void Win32Surface::drawImage(const platform::Image& image, Point at) {
    if (image.owner() != &platform_)
        throw std::logic_error("drawing a picture that this platform did not make");
    const auto& picture = static_cast<const Win32Image&>(image);
    const Size size = picture.size();
    const Rect r = Rect{at.x, at.y, at.x + size.width, at.y + size.height}.intersection(clip_);
    if (r.empty())
        return;
    GdiFlush();
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* from = picture.row(y - at.y);
        std::uint32_t* to = bits_ + std::size_t(y) * std::size_t(size_.width);
        for (int x = r.left; x < r.right; ++x) {
            const std::uint32_t p = from[x - at.x];
            if (picture.drawn(p))
                to[x] = p & 0xffffff;
        }
    }
}

void Win32Surface::plot(int x, int y, Colour colour) {
    if (clip_.contains(x, y))
        bits_[std::size_t(y) * std::size_t(size_.width) + std::size_t(x)] = colour & 0xffffff;
}

void Win32Surface::drawLine(Point from, Point to, Colour colour) {
    if (clip_.empty())
        return;
    GdiFlush();
    rasterizeLine(from, to, [&](int x, int y) { plot(x, y, colour); });
}

void Win32Surface::drawText(Point at, std::string_view text, const Font& font, Colour colour) {
    if (clip_.empty() || text.empty())
        return;
    const std::wstring line = wide(text);
    HGDIOBJ previous = SelectObject(dc_, platform_.font(font));
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff));
    SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    ExtTextOutW(dc_, at.x, at.y, 0, nullptr, line.c_str(), UINT(line.size()), nullptr);
    SelectObject(dc_, previous);
}

void Win32Surface::drawFocusRect(const Rect& rect) {
    if (clip_.empty() || rect.empty())
        return;
    const RECT native{rect.left, rect.top, rect.right, rect.bottom};
    DrawFocusRect(dc_, &native);
}

} // namespace platform::win32
