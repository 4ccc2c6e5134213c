// How long a picture takes to reach the X server, and what a draw costs,
// on the display $DISPLAY names (a private Xvfb: see bench/run, or
// `xvfb-run -a build-bench/bench/tumbalo_pictures`).
//
// For pictures of the skin's size and of twice it (a 192 dpi screen), with
// the skin's key colour: the backend's createImage (the pixels converted in
// one buffer, one XPutImage, the mask), next to the way pictures went up
// before it, one XPutPixel per pixel, and to the checksum of every pixel
// that each draw once paid to find its server copy.  Each figure is the
// median of many rounds, in microseconds of the client's time: the requests
// written to the server, whose own work (the same XPutImage either way) is
// left out.
#include "platform/x11/X11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double medianMicroseconds(int rounds, const std::function<void()>& round) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        round();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A ball of opaque colours on the key yellow, as the skin is.
std::vector<std::uint32_t> ballPicture(int side) {
    std::vector<std::uint32_t> pixels(std::size_t(side) * std::size_t(side));
    const int r = side / 2;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int dx = x - r, dy = y - r;
            pixels[std::size_t(y * side + x)] = dx * dx + dy * dy < r * r
                                                    ? 0xff000000u | std::uint32_t(x * 131 + y * 7)
                                                    : 0xffffff00u;
        }
    }
    return pixels;
}

} // namespace

int main() {
    std::unique_ptr<platform::Platform> system;
    try {
        system = platform::x11::createPlatform();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tumbalo_pictures: %s\n", error.what());
        return 1;
    }
    // A connection of our own for the old way.
    Display* display = XOpenDisplay(nullptr);
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    GC gc = DefaultGC(display, screen);

    std::printf("| picture | createImage (us) | one XPutPixel a pixel, then XPutImage (us) | "
                "checksum once paid on each draw (us) |\n|---|---|---|---|\n");
    for (int side : {200, 400}) {
        const std::vector<std::uint32_t> pixels = ballPicture(side);
        const platform::ImageView view{side, side, pixels.data()};
        const int rounds = side == 200 ? 400 : 100;

        const double made = medianMicroseconds(rounds, [&] {
            auto image = system->createImage(view, 0xffff00);
            image.reset();
        });

        const double perPixel = medianMicroseconds(rounds, [&] {
            XImage* colours = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr,
                                           unsigned(side), unsigned(side), 32, 0);
            std::vector<char> data(std::size_t(colours->bytes_per_line) * std::size_t(side));
            colours->data = data.data();
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    XPutPixel(colours, x, y, pixels[std::size_t(y * side + x)] & 0xffffff);
            Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), unsigned(side),
                                          unsigned(side), unsigned(depth));
            XPutImage(display, pixmap, gc, colours, 0, 0, 0, 0, unsigned(side), unsigned(side));
            colours->data = nullptr;
            XDestroyImage(colours);
            XFreePixmap(display, pixmap);
            XFlush(display);
        });

        volatile std::uint64_t sink = 0;
        const double checksum = medianMicroseconds(rounds * 10, [&] {
            std::uint64_t hash = 1469598103934665603ull; // FNV-1a, as before
            for (std::uint32_t p : pixels)
                hash = (hash ^ p) * 1099511628211ull;
            sink = sink + hash;
        });

        std::printf("| %d x %d | %.1f | %.1f | %.1f |\n", side, side, made, perPixel, checksum);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
