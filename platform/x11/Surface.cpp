// The drawing surface lent to a window's client while it paints, and the
// server-side copies of pictures it draws.
//
// Everything lands in the window's back buffer.  One clip rectangle (the
// painted area, narrowed by setClip) is set on all three ways of drawing:
// the core GC (fills, lines, the focus rectangle), Xft (text) and RENDER
// (pictures).  A picture goes to the server once, when it is made
// (X11Image): its colours in one XPutImage of the whole picture, plus a
// one-bit mask of the pixels that are drawn (not alpha 0, not the key),
// sent through XCB;
// drawing composites it through the mask.  The picture's keeper owns it,
// so the server holds exactly the pictures that are alive.
#include "platform/x11/Internal.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace platform::x11 {

namespace {

XRectangle toX(const Rect& r) {
    return {short(r.left), short(r.top), static_cast<unsigned short>(r.width()),
            static_cast<unsigned short>(r.height())};
}

// A one-bit pixmap of w x h, a bit set where `set` says, laid out as the
// server's setup asks and sent through XCB: Xlib would load libXcursor for
// any bitmap made or filled through it, which no picture needs.
template <class Set>
Pixmap uploadBitmap(xcb_connection_t* connection, ::Window root, unsigned w, unsigned h,
                    const Set& set) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const unsigned unit = setup->bitmap_format_scanline_unit; // 8, 16 or 32 bits
    const unsigned pad = setup->bitmap_format_scanline_pad;
    const bool lsbBits = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const bool lsbBytes = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const std::size_t rowBytes = (std::size_t(w) + pad - 1) / pad * pad / 8;
    const unsigned unitBytes = unit / 8;
    std::vector<std::uint8_t> bits(rowBytes * h, 0);
    for (unsigned y = 0; y < h; ++y) {
        std::uint8_t* row = bits.data() + std::size_t(y) * rowBytes;
        for (unsigned x = 0; x < w; ++x) {
            if (!set(x, y))
                continue;
            // The bit's place in its scanline unit's value, then that
            // value's byte as stored.
            const unsigned inUnit = lsbBits ? x % unit : unit - 1 - x % unit;
            const unsigned byte = lsbBytes ? inUnit / 8 : unitBytes - 1 - inUnit / 8;
            row[std::size_t(x / unit) * unitBytes + byte] |= std::uint8_t(1u << (inUnit % 8));
        }
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, 1, pixmap, xcb_window_t(root), std::uint16_t(w),
                      std::uint16_t(h));
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    // In bands of rows that fit one request, however large the picture.
    const std::size_t room = std::size_t(xcb_get_maximum_request_length(connection)) * 4 - 64;
    const unsigned band =
        unsigned(std::max<std::size_t>(1, room / std::max<std::size_t>(rowBytes, 1)));
    for (unsigned y = 0; y < h; y += band) {
        const unsigned rows = std::min(band, h - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_XY_PIXMAP, pixmap, gc, std::uint16_t(w),
                      std::uint16_t(rows), 0, std::int16_t(y), 0, 1, std::uint32_t(rowBytes * rows),
                      bits.data() + std::size_t(y) * rowBytes);
    }
    xcb_free_gc(connection, gc);
    return Pixmap(pixmap);
}

} // namespace

std::unique_ptr<platform::Image> X11Platform::createImage(const ImageView& pixels,
                                                          std::optional<Colour> key) {
    return std::make_unique<X11Image>(*this, pixels, key);
}

X11Image::X11Image(X11Platform& platform, const ImageView& image, std::optional<Colour> key)
    : platform_(&platform) {
    if (image.width <= 0 || image.height <= 0 || !image.pixels) {
        platform.images_.push_back(this);
        return; // draws nothing
    }
    size_ = {image.width, image.height};
    ::Display* display = platform.display();
    const unsigned w = unsigned(image.width), h = unsigned(image.height);
    const std::size_t count = std::size_t(w) * h;
    const std::uint32_t keyColour = key ? *key & 0xffffff : 0;
    auto drawn = [&](std::uint32_t p) {
        return (p >> 24) != 0 && !(key && (p & 0xffffff) == keyColour);
    };

    // The colours, converted into the server's pixel layout in one buffer.
    XImage* colours = XCreateImage(display, platform.visual(), unsigned(platform.depth()), ZPixmap,
                                   0, nullptr, w, h, 32, 0);
    if (!colours) {
        throw std::runtime_error("cannot make a picture of " + std::to_string(w) + " x " +
                                 std::to_string(h) + " pixels for the X server");
    }
    std::vector<char> data(std::size_t(colours->bytes_per_line) * h);
    colours->data = data.data();
    const Visual* visual = platform.visual();
    const bool native32 =
        colours->bits_per_pixel == 32 &&
        (colours->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
    if (native32 && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
        visual->blue_mask == 0xff) {
        // The server's words are ours: 0x??RRGGBB, the top byte opaque for
        // a visual with alpha.
        for (unsigned y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data.data() +
                                                         std::size_t(y) * colours->bytes_per_line);
            const std::uint32_t* from = image.pixels + std::size_t(y) * w;
            for (unsigned x = 0; x < w; ++x)
                row[x] = from[x] | 0xff000000u;
        }
    } else if (native32) {
        for (unsigned y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data.data() +
                                                         std::size_t(y) * colours->bytes_per_line);
            const std::uint32_t* from = image.pixels + std::size_t(y) * w;
            for (unsigned x = 0; x < w; ++x)
                row[x] = std::uint32_t(platform.pixel(from[x] & 0xffffff));
        }
    } else {
        for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
                XPutPixel(colours, int(x), int(y),
                          platform.pixel(image.pixels[std::size_t(y) * w + x] & 0xffffff));
            }
        }
    }
    colours_ = XCreatePixmap(display, platform.root(), w, h, unsigned(platform.depth()));
    XPutImage(display, colours_, platform.pictureGc(), colours, 0, 0, 0, 0, w, h);
    colours->data = nullptr; // ours, not Xlib's to free
    XDestroyImage(colours);
    coloursPicture_ = XRenderCreatePicture(display, colours_, platform.visualFormat(), 0, nullptr);

    bool skips = false;
    for (std::size_t i = 0; i < count && !skips; ++i)
        skips = !drawn(image.pixels[i]);
    if (skips) {
        mask_ = uploadBitmap(platform.xcb(), platform.root(), w, h, [&](unsigned x, unsigned y) {
            return drawn(image.pixels[std::size_t(y) * w + x]);
        });
        maskPicture_ = XRenderCreatePicture(
            display, mask_, XRenderFindStandardFormat(display, PictStandardA1), 0, nullptr);
    }
    platform.images_.push_back(this);
}

X11Image::~X11Image() {
    if (platform_) {
        release();
        std::erase(platform_->images_, this);
    }
}

const platform::Platform* X11Image::owner() const {
    return platform_;
}

void X11Image::release() {
    ::Display* display = platform_->display();
    if (maskPicture_) {
        XRenderFreePicture(display, maskPicture_);
        XFreePixmap(display, mask_);
    }
    if (coloursPicture_) {
        XRenderFreePicture(display, coloursPicture_);
        XFreePixmap(display, colours_);
    }
    maskPicture_ = coloursPicture_ = None;
    mask_ = colours_ = None;
}

X11Surface::X11Surface(X11Platform& platform, Drawable target, GC gc, XftDraw*& xftDraw,
                       Picture picture, const Rect& area)
    : platform_(platform), target_(target), gc_(gc), xftDraw_(xftDraw), picture_(picture),
      area_(area), clip_(area) {
    applyClip();
}

X11Surface::~X11Surface() {
    if (abandoned_)
        return;
    ::Display* display = platform_.display();
    XSetClipMask(display, gc_, None);
    if (xftDraw_)
        fontLibrary().XftDrawSetClip(xftDraw_, nullptr);
    XRenderPictureAttributes attributes{};
    attributes.clip_mask = None;
    XRenderChangePicture(display, picture_, CPClipMask, &attributes);
}

void X11Surface::applyClip() {
    if (clip_.empty())
        return; // every call checks and draws nothing
    ::Display* display = platform_.display();
    XRectangle r = toX(clip_);
    XSetClipRectangles(display, gc_, 0, 0, &r, 1, Unsorted);
    if (xftDraw_)
        fontLibrary().XftDrawSetClipRectangles(xftDraw_, 0, 0, &r, 1);
    XRenderSetPictureClipRectangles(display, picture_, 0, 0, &r, 1);
}

void X11Surface::setClip(const Rect& clip) {
    clip_ = clip.intersection(area_);
    applyClip();
}

void X11Surface::fill(const Rect& area, Colour colour) {
    Rect r = area.intersection(clip_);
    if (r.empty())
        return;
    ::Display* display = platform_.display();
    XSetForeground(display, gc_, platform_.pixel(colour));
    XFillRectangle(display, target_, gc_, r.left, r.top, unsigned(r.width()), unsigned(r.height()));
}

void X11Surface::drawImage(const platform::Image& image, Point at) {
    if (image.owner() != &platform_)
        throw std::logic_error("drawing a picture that this X connection did not make");
    const auto& picture = static_cast<const X11Image&>(image);
    if (clip_.empty() || !picture.colours())
        return;
    // Over with an opaque source: the drawn pixels replace, the masked-out
    // ones leave what lies beneath.
    XRenderComposite(platform_.display(), PictOpOver, picture.colours(), picture.mask(), picture_,
                     0, 0, 0, 0, at.x, at.y, unsigned(picture.size().width),
                     unsigned(picture.size().height));
}

void X11Surface::drawLine(Point from, Point to, Colour colour) {
    if (clip_.empty())
        return;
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
    if (clip_.empty() || text.empty())
        return;
    const OpenFont& open = platform_.font(font);
    if (!xftDraw_) {
        xftDraw_ = fontLibrary().XftDrawCreate(platform_.display(), target_, platform_.visual(),
                                               platform_.colormap());
        XRectangle r = toX(clip_);
        fontLibrary().XftDrawSetClipRectangles(xftDraw_, 0, 0, &r, 1);
    }
    XftColor xftColour{};
    xftColour.pixel = platform_.pixel(colour);
    xftColour.color.red = static_cast<unsigned short>(((colour >> 16) & 0xff) * 257);
    xftColour.color.green = static_cast<unsigned short>(((colour >> 8) & 0xff) * 257);
    xftColour.color.blue = static_cast<unsigned short>((colour & 0xff) * 257);
    xftColour.color.alpha = 0xffff;
    int baseline = at.y + open.ascent;
    auto bytes = reinterpret_cast<const FcChar8*>(text.data());
    fontLibrary().XftDrawStringUtf8(xftDraw_, &xftColour, open.font, at.x, baseline, bytes,
                                    int(text.size()));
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
    if (clip_.empty() || rect.empty())
        return;
    // Every other pixel of the outline, inverted, on a checkerboard fixed to
    // the window, so that drawing it twice takes it away again.
    std::vector<XPoint> points;
    auto add = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            points.push_back({short(x), short(y)});
    };
    for (int x = rect.left; x < rect.right; ++x) {
        add(x, rect.top);
        if (rect.bottom - 1 > rect.top)
            add(x, rect.bottom - 1);
    }
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        add(rect.left, y);
        if (rect.right - 1 > rect.left)
            add(rect.right - 1, y);
    }
    if (points.empty())
        return;
    ::Display* display = platform_.display();
    XSetFunction(display, gc_, GXxor);
    XSetForeground(display, gc_, platform_.pixel(0xffffff));
    XDrawPoints(display, target_, gc_, points.data(), int(points.size()), CoordModeOrigin);
    XSetFunction(display, gc_, GXcopy);
}

} // namespace platform::x11
