// The drawing surface lent to a window's client while it paints, and the
// server-side copies of pictures it draws.
//
// Everything lands in the window's back buffer.  One clip rectangle (the
// painted area, narrowed by setClip) is set on all three ways of drawing:
// the core GC (fills, lines, the focus rectangle), Xft (text) and RENDER
// (pictures).  A picture goes to the server once, as its colours plus a
// one-bit mask of the pixels that are drawn (not alpha 0, not the key), and
// is composited through the mask.  Copies are kept by the pixels' address;
// a checksum of the pixels guards against a different picture at an
// address that was freed and used again.
#include "platform/x11/Internal.h"

#include <vector>

namespace platform::x11 {

namespace {

std::uint64_t checksumOf(const ImageView& image) {
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a
    std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    for (std::size_t i = 0; i < count; ++i) {
        hash = (hash ^ image.pixels[i]) * 1099511628211ull;
    }
    return hash;
}

XRectangle toX(const Rect& r) {
    return {short(r.left), short(r.top), static_cast<unsigned short>(r.width()),
            static_cast<unsigned short>(r.height())};
}

} // namespace

const ServerPicture& X11Platform::picture(const ImageView& image, std::optional<Colour> key) {
    auto mapKey = std::tuple{image.pixels, image.width, image.height,
                             key ? std::int64_t(*key & 0xffffff) : std::int64_t(-1)};
    std::uint64_t checksum = checksumOf(image);
    auto found = pictures_.find(mapKey);
    if (found != pictures_.end()) {
        if (found->second.checksum == checksum) {
            return found->second;
        }
        releasePicture(found->second);
        pictures_.erase(found);
    }

    const int w = image.width, h = image.height;
    auto drawn = [&](std::uint32_t p) {
        return (p >> 24) != 0 && !(key && (p & 0xffffff) == (*key & 0xffffff));
    };
    ServerPicture copy;
    copy.checksum = checksum;

    XImage* colours = XCreateImage(display_, visual_, unsigned(depth_), ZPixmap, 0, nullptr,
                                   unsigned(w), unsigned(h), 32, 0);
    std::vector<char> data(std::size_t(colours->bytes_per_line) * std::size_t(h));
    colours->data = data.data();
    bool skips = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = image.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            XPutPixel(colours, x, y, pixel(p & 0xffffff));
            skips |= !drawn(p);
        }
    }
    copy.colours = XCreatePixmap(display_, root_, unsigned(w), unsigned(h), unsigned(depth_));
    XPutImage(display_, copy.colours, pictureGc_, colours, 0, 0, 0, 0, unsigned(w), unsigned(h));
    colours->data = nullptr; // ours, not Xlib's to free
    XDestroyImage(colours);
    copy.coloursPicture = XRenderCreatePicture(display_, copy.colours, visualFormat_, 0, nullptr);

    if (skips) {
        // XBM layout: rows padded to bytes, least significant bit first.
        std::size_t rowBytes = std::size_t(w + 7) / 8;
        std::vector<char> bits(rowBytes * std::size_t(h), 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (drawn(image.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)])) {
                    bits[std::size_t(y) * rowBytes + std::size_t(x) / 8] |= char(1 << (x % 8));
                }
            }
        }
        copy.mask = XCreateBitmapFromData(display_, root_, bits.data(), unsigned(w), unsigned(h));
        copy.maskPicture = XRenderCreatePicture(
            display_, copy.mask, XRenderFindStandardFormat(display_, PictStandardA1), 0, nullptr);
    }
    return pictures_.emplace(mapKey, copy).first->second;
}

void X11Platform::releasePicture(ServerPicture& picture) {
    if (picture.maskPicture) {
        XRenderFreePicture(display_, picture.maskPicture);
        XFreePixmap(display_, picture.mask);
    }
    XRenderFreePicture(display_, picture.coloursPicture);
    XFreePixmap(display_, picture.colours);
}

X11Surface::X11Surface(X11Platform& platform, Drawable target, GC gc, XftDraw*& xftDraw,
                       Picture picture, const Rect& area)
    : platform_(platform), target_(target), gc_(gc), xftDraw_(xftDraw), picture_(picture),
      area_(area), clip_(area) {
    applyClip();
}

X11Surface::~X11Surface() {
    ::Display* display = platform_.display();
    XSetClipMask(display, gc_, None);
    if (xftDraw_) {
        XftDrawSetClip(xftDraw_, nullptr);
    }
    XRenderPictureAttributes attributes{};
    attributes.clip_mask = None;
    XRenderChangePicture(display, picture_, CPClipMask, &attributes);
}

void X11Surface::applyClip() {
    if (clip_.empty()) {
        return; // every call checks and draws nothing
    }
    ::Display* display = platform_.display();
    XRectangle r = toX(clip_);
    XSetClipRectangles(display, gc_, 0, 0, &r, 1, Unsorted);
    if (xftDraw_) {
        XftDrawSetClipRectangles(xftDraw_, 0, 0, &r, 1);
    }
    XRenderSetPictureClipRectangles(display, picture_, 0, 0, &r, 1);
}

void X11Surface::setClip(const Rect& clip) {
    clip_ = clip.intersection(area_);
    applyClip();
}

void X11Surface::fill(const Rect& area, Colour colour) {
    Rect r = area.intersection(clip_);
    if (r.empty()) {
        return;
    }
    ::Display* display = platform_.display();
    XSetForeground(display, gc_, platform_.pixel(colour));
    XFillRectangle(display, target_, gc_, r.left, r.top, unsigned(r.width()), unsigned(r.height()));
}

void X11Surface::composite(const ServerPicture& picture, const ImageView& image, Point at) {
    // Over with an opaque source: the drawn pixels replace, the masked-out
    // ones leave what lies beneath.
    XRenderComposite(platform_.display(), PictOpOver, picture.coloursPicture, picture.maskPicture,
                     picture_, 0, 0, 0, 0, at.x, at.y, unsigned(image.width),
                     unsigned(image.height));
}

void X11Surface::drawImage(const ImageView& image, Point at) {
    if (clip_.empty() || image.width <= 0 || image.height <= 0 || !image.pixels) {
        return;
    }
    composite(platform_.picture(image, std::nullopt), image, at);
}

void X11Surface::drawImageKeyed(const ImageView& image, Point at, Colour key) {
    if (clip_.empty() || image.width <= 0 || image.height <= 0 || !image.pixels) {
        return;
    }
    composite(platform_.picture(image, key), image, at);
}

void X11Surface::drawLine(Point from, Point to, Colour colour) {
    if (clip_.empty()) {
        return;
    }
    ::Display* display = platform_.display();
    XSetForeground(display, gc_, platform_.pixel(colour));
    if (from == to) {
        XDrawPoint(display, target_, gc_, from.x, from.y);
    } else {
        // A thin line with CapButt includes both ends.
        XDrawLine(display, target_, gc_, from.x, from.y, to.x, to.y);
    }
}

void X11Surface::drawText(Point at, std::string_view text, const Font& font, Colour colour) {
    if (clip_.empty() || text.empty()) {
        return;
    }
    const OpenFont& open = platform_.font(font);
    if (!xftDraw_) {
        xftDraw_ =
            XftDrawCreate(platform_.display(), target_, platform_.visual(), platform_.colormap());
        XRectangle r = toX(clip_);
        XftDrawSetClipRectangles(xftDraw_, 0, 0, &r, 1);
    }
    XftColor xftColour{};
    xftColour.pixel = platform_.pixel(colour);
    xftColour.color.red = static_cast<unsigned short>(((colour >> 16) & 0xff) * 257);
    xftColour.color.green = static_cast<unsigned short>(((colour >> 8) & 0xff) * 257);
    xftColour.color.blue = static_cast<unsigned short>((colour & 0xff) * 257);
    xftColour.color.alpha = 0xffff;
    int baseline = at.y + open.ascent;
    auto bytes = reinterpret_cast<const FcChar8*>(text.data());
    XftDrawStringUtf8(xftDraw_, &xftColour, open.font, at.x, baseline, bytes, int(text.size()));
    if (font.underline || font.strikeOut) {
        int width = platform_.textExtent(text, font).width;
        if (font.underline) {
            fill({at.x, baseline + open.underlineOffset, at.x + width,
                  baseline + open.underlineOffset + open.underlineThickness},
                 colour);
        }
        if (font.strikeOut) {
            fill({at.x, baseline - open.strikeOffset, at.x + width,
                  baseline - open.strikeOffset + open.strikeThickness},
                 colour);
        }
    }
}

void X11Surface::drawFocusRect(const Rect& rect) {
    if (clip_.empty() || rect.empty()) {
        return;
    }
    // Every other pixel of the outline, inverted, on a checkerboard fixed to
    // the window, so that drawing it twice takes it away again.
    std::vector<XPoint> points;
    auto add = [&](int x, int y) {
        if (((x + y) & 1) == 0) {
            points.push_back({short(x), short(y)});
        }
    };
    for (int x = rect.left; x < rect.right; ++x) {
        add(x, rect.top);
        if (rect.bottom - 1 > rect.top) {
            add(x, rect.bottom - 1);
        }
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        add(rect.left, y);
        if (rect.right - 1 > rect.left) {
            add(rect.right - 1, y);
        }
    }
    if (points.empty()) {
        return;
    }
    ::Display* display = platform_.display();
    XSetFunction(display, gc_, GXxor);
    XSetForeground(display, gc_, platform_.pixel(0xffffff));
    XDrawPoints(display, target_, gc_, points.data(), int(points.size()), CoordModeOrigin);
    XSetFunction(display, gc_, GXcopy);
}

} // namespace platform::x11
