// The floor: the least a program of this kind can do.  It paints one picture
// (a shaded ball) into client memory, creates a 199 x 200 window without a
// background, cuts it to the ball with SHAPE, asks the window manager for no
// frame, maps it, and on each Expose puts the picture in one request.  Then it
// waits.  The benchmarks measure it beside the die, as the figure no program
// that shows a shaped picture can beat.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Width = 199;
constexpr int Height = 200;

// A white ball with a grey rim, lit from the upper left, as 0xRRGGBB.
unsigned long ballPixel(int x, int y) {
    const double cx = Width / 2.0, cy = Height / 2.0, r = Width / 2.0 - 1;
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    const double d = std::sqrt(dx * dx + dy * dy) / r;
    if (d > 1)
        return 0;
    const double light = 1.0 - 0.35 * std::hypot(dx / r + 0.35, dy / r + 0.35) / 1.35;
    const unsigned v = unsigned(255 * (d > 0.95 ? 0.55 : light));
    return (v << 16) | (v << 8) | v;
}

} // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "floor: cannot open the X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000) {
        std::fprintf(stderr, "floor: needs a 24-bit TrueColor screen\n");
        return 1;
    }
    const Window root = RootWindow(display, screen);

    // The picture, in client memory before the window exists.
    char* data = static_cast<char*>(std::malloc(std::size_t(Width) * Height * 4));
    XImage* picture = XCreateImage(display, visual, 24, ZPixmap, 0, data, Width, Height, 32, 0);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            XPutPixel(picture, x, y, ballPixel(x, y));

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    const Window window =
        XCreateWindow(display, root, 356, 219, Width, Height, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XStoreName(display, window, "floor");
    XClassHint hint{const_cast<char*>("floor"), const_cast<char*>("Floor")};
    XSetClassHint(display, window, &hint);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    // _MOTIF_WM_HINTS: flags = decorations, decorations = none.
    const long motif[5] = {2, 0, 0, 0, 0};
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);

    // The shape: in each row, the span of the ball's pixels; one request.
    XRectangle rows[Height];
    int count = 0;
    for (int y = 0; y < Height; ++y) {
        int left = 0;
        while (left < Width && !ballPixel(left, y))
            ++left;
        int right = Width;
        while (right > left && !ballPixel(right - 1, y))
            --right;
        if (right > left)
            rows[count++] = {short(left), short(y), (unsigned short)(right - left), 1};
    }
    XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, rows, count, ShapeSet, YXBanded);

    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XPutImage(display, window, gc, picture, 0, 0, 0, 0, Width, Height);
            XFlush(display);
        } else if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == deleteWindow) {
            break;
        }
    }
    XDestroyImage(picture);
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return 0;
}
