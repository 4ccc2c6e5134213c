// The X11 backend's platform object: opening the display, the atoms, the
// application's group leader window, the error handlers, and small helpers
// the other files share.
//
// Descriptors 0 to 2 are made sure of first: one the program was started
// without would otherwise be the next thing opened, the X connection, and
// standard error would write into it.
//
// Drawing goes on a TrueColor visual of 24 or 32 bits wherever the server
// has one, with a colormap of its own when it is not the screen's default;
// otherwise on one of 15 to 30 bits, pixels converted channel by channel
// (pixel()).  A screen with neither cannot show the artwork and is refused.
//
// The application is one window group: an unmapped leader window carries
// WM_CLASS, the application's title and icon, and every top-level window
// names it in WM_HINTS.  Protocol errors, of the requests sent through Xlib
// and through XCB alike, are reported on stderr and otherwise ignored (a
// property read of a window that has just gone must not end the program);
// losing the server ends the process, see ioErrorHandler.
#include "platform/x11/Accessibility.h"
#include "platform/x11/Internal.h"
#include "platform/x11/X11.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace platform::x11 {

namespace {

// The atoms' names, in the order of Atoms.
const char* const AtomNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_STATE",
    "WM_CLIENT_LEADER",
    "UTF8_STRING",
    "_NET_SUPPORTED",
    "_NET_WM_NAME",
    "_NET_WM_ICON_NAME",
    "_NET_WM_ICON",
    "_NET_WM_PID",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_MOVERESIZE",
    "_MOTIF_WM_HINTS",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "_NET_WM_STATE_FULLSCREEN",
    "AT_SPI_BUS",
};
constexpr int AtomCount = sizeof AtomNames / sizeof AtomNames[0];
static_assert(sizeof(Atoms) == AtomCount * sizeof(Atom));

int errorHandler(::Display* display, XErrorEvent* error) {
    // BadWindow comes from reading a window that was destroyed in the
    // meantime (the window manager's frame, a closed window): expected.  So
    // does BadDrawable from the copy of a back buffer into a window another
    // client destroyed before the program saw it go (the buffer's copy is
    // the one request that draws into a window).
    if (error->error_code == BadWindow ||
        (error->error_code == BadDrawable && error->request_code == X_CopyArea))
        return 0;
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "tumbalo: X error %s (request %d.%d)\n", text, error->request_code,
                 error->minor_code);
    return 0;
}

} // namespace

// The same filter for the errors of the requests sent through XCB, which
// come with the events instead.
void reportProtocolError(::Display* display, const xcb_generic_error_t& error) {
    XErrorEvent event{};
    event.type = 0;
    event.display = display;
    event.resourceid = error.resource_id;
    event.serial = error.full_sequence;
    event.error_code = error.error_code;
    event.request_code = error.major_code;
    event.minor_code = error.minor_code;
    errorHandler(display, &event);
}

namespace {

// The server is gone.  Xlib cannot go on after this handler returns, so
// this is the one place where library code ends the process: with a clear
// message and exit code 1, at once, without running destructors that would
// talk to the dead connection.
int ioErrorHandler(::Display* display) {
    std::fprintf(stderr, "tumbalo: lost the connection to the X server on display %s\n",
                 DisplayString(display));
    std::fflush(stderr);
    _exit(1);
}

// The density the desktop asks for as Xft.dpi in the server's resource
// database (what xrdb loads, read once at the connection); 96 when it asks
// for none.  A value that is no density is said and ignored.
int desktopPixelsPerInch(::Display* display) {
    const char* resources = XResourceManagerString(display);
    if (!resources)
        return 96;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database)
        return 96;
    int ppi = 96;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const char* text = value.addr;
        double dpi = 0;
        const auto [end, error] = std::from_chars(text, text + std::strlen(text), dpi);
        if (error == std::errc{} && dpi >= 24 && dpi <= 960) {
            ppi = int(std::lround(dpi));
        } else {
            std::fprintf(stderr,
                         "tumbalo: Xft.dpi \"%s\" is no screen density; drawing at 96 dots per "
                         "inch\n",
                         text);
        }
    }
    XrmDestroyDatabase(database);
    return ppi;
}

// A closed standard descriptor becomes /dev/null.  open() takes the lowest
// free descriptor, so going up from 0 fills exactly the closed ones.
void openStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0)
                close(opened);
            throw std::runtime_error("standard descriptor " + std::to_string(fd) +
                                     " is closed and /dev/null cannot be opened in its place");
        }
    }
}

struct ChosenVisual {
    Visual* visual = nullptr;
    int depth = 0;
    std::string defaultKind; // as "8-bit PseudoColor", for the refusal
};

// The visual to draw on: a TrueColor one of 24 bits (the default first),
// else of 32, else of 15 to 30 bits (the default first), whose pixels the
// pictures are converted to.  Fewer than 15 bits cannot show the artwork's
// colours; colour-mapped visuals are not used at all.
ChosenVisual chooseVisual(::Display* display, int screen) {
    static const char* const kinds[] = {"StaticGray",  "GrayScale", "StaticColor",
                                        "PseudoColor", "TrueColor", "DirectColor"};
    ChosenVisual chosen;
    Visual* byDefault = DefaultVisual(display, screen);
    const int defaultClass = byDefault->c_class;
    chosen.defaultKind = std::to_string(DefaultDepth(display, screen)) + "-bit " +
                         (defaultClass >= 0 && defaultClass < 6 ? kinds[defaultClass] : "?");
    XVisualInfo want{};
    want.screen = screen;
    want.c_class = TrueColor;
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualScreenMask | VisualClassMask, &want, &count);
    int bestRank = 0;
    for (int i = 0; i < count; ++i) {
        const XVisualInfo& v = found[i];
        const bool isDefault = v.visual == byDefault;
        int rank = v.depth == 24                    ? (isDefault ? 6 : 5)
                   : v.depth == 32                  ? 4
                   : v.depth >= 15 && v.depth <= 30 ? (isDefault ? 3 : 2)
                                                    : 0;
        if (rank > bestRank) {
            bestRank = rank;
            chosen.visual = v.visual;
            chosen.depth = v.depth;
        }
    }
    if (found)
        XFree(found);
    return chosen;
}

} // namespace

X11Platform::X11Platform() {
    openStandardDescriptors();
    const char* name = std::getenv("DISPLAY");
    std::string shown = name && *name ? name : "(DISPLAY is not set)";
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        throw std::runtime_error("cannot open the X display " + shown);
    XSetErrorHandler(errorHandler);
    XSetIOErrorHandler(ioErrorHandler);
    // Events are taken from XCB, one read at a time (Loop.cpp).
    XSetEventQueueOwner(display_, XCBOwnsEventQueue);
    xcb_ = XGetXCBConnection(display_);
    // Asked now, answered alongside the round trips that follow: SHAPE is
    // spoken through XCB, which needs no version query of its own (nor
    // Xlib's extension library's generic-event query).
    xcb_prefetch_extension_data(xcb_, &xcb_shape_id);
    xcb_prefetch_extension_data(xcb_, &xcb_xfixes_id);
    prefetchRandrData();
    // The atoms too (with the window manager's selection of this screen),
    // collected once RENDER has answered.
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display_));
    xcb_intern_atom_cookie_t asked[AtomCount + 1];
    for (int i = 0; i < AtomCount; ++i)
        asked[i] = xcb_intern_atom(xcb_, 0, std::uint16_t(std::strlen(AtomNames[i])), AtomNames[i]);
    asked[AtomCount] = xcb_intern_atom(xcb_, 0, std::uint16_t(selection.size()), selection.data());
    fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);

    screen_ = DefaultScreen(display_);
    pixelsPerInch_ = desktopPixelsPerInch(display_);
    root_ = RootWindow(display_, screen_);
    const ChosenVisual chosen = chooseVisual(display_, screen_);
    if (!chosen.visual) {
        XCloseDisplay(display_);
        throw std::runtime_error("the X display " + shown +
                                 " cannot show the program's colours: it has no TrueColor "
                                 "visual of 15 bits or more (its default visual is " +
                                 chosen.defaultKind + ")");
    }
    visual_ = chosen.visual;
    depth_ = chosen.depth;
    colormap_ = visual_ == DefaultVisual(display_, screen_)
                    ? DefaultColormap(display_, screen_)
                    : XCreateColormap(display_, root_, visual_, AllocNone);
    visualFormat_ = XRenderFindVisualFormat(display_, visual_);
    if (!visualFormat_) {
        XCloseDisplay(display_);
        throw std::runtime_error("the X display " + shown + " lacks the RENDER extension");
    }
    for (auto [mask, channel] :
         {std::pair{visual_->red_mask, &red_}, std::pair{visual_->green_mask, &green_},
          std::pair{visual_->blue_mask, &blue_}}) {
        channel->shift = std::countr_zero(mask);
        channel->maximum = mask >> channel->shift;
    }
    // Bits of the depth beyond the colours are alpha (a 32-bit visual): opaque.
    const unsigned long depthBits = depth_ >= 64 ? ~0UL : (1UL << depth_) - 1;
    opaqueBits_ = depthBits & ~(visual_->red_mask | visual_->green_mask | visual_->blue_mask);

    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(xcb_, &xcb_shape_id);
    hasShape_ = shape != nullptr && shape->present;

    Atom interned[AtomCount + 1];
    for (int i = 0; i <= AtomCount; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(xcb_, asked[i], nullptr);
        interned[i] = reply ? reply->atom : None;
        std::free(reply);
    }
    Atom* slots = &atoms_.WM_PROTOCOLS;
    for (int i = 0; i < AtomCount; ++i)
        slots[i] = interned[i];
    windowManagerSelection_ = interned[AtomCount];

    XSetWindowAttributes attributes{};
    attributes.colormap = colormap_;
    attributes.border_pixel = 0;
    leader_ = XCreateWindow(display_, root_, -1, -1, 1, 1, 0, depth_, InputOutput, visual_,
                            CWColormap | CWBorderPixel, &attributes);
    XClassHint classHint{const_cast<char*>("tumbalo"), const_cast<char*>("Tumbalo")};
    XSetClassHint(display_, leader_, &classHint);
    XWMHints* hints = XAllocWMHints();
    hints->flags = WindowGroupHint;
    hints->window_group = leader_;
    XSetWMHints(display_, leader_, hints);
    XFree(hints);
    nameClient(leader_);

    pictureGc_ = XCreateGC(display_, leader_, 0, nullptr);
    XSetGraphicsExposures(display_, pictureGc_, False);
}

// Which process and machine a window belongs to, and its group leader, for
// the window manager (and for killing a hung client).
void X11Platform::nameClient(::Window window) {
    long pid = getpid();
    XChangeProperty(display_, window, atoms_.NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XChangeProperty(display_, window, atoms_.WM_CLIENT_LEADER, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&leader_), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty machine{reinterpret_cast<unsigned char*>(host), XA_STRING, 8,
                              static_cast<unsigned long>(std::char_traits<char>::length(host))};
        XSetWMClientMachine(display_, window, &machine);
    }
}

X11Platform::~X11Platform() {
    accessibility_.reset();
    for (X11Image* image : images_) {
        image->release();
        image->platform_ = nullptr;
    }
    for (auto& [key, font] : fonts_)
        fontLibrary().XftFontClose(display_, font.font);
    XFreeGC(display_, pictureGc_);
    for (::Cursor made : {arrow_, hand_})
        if (made != None)
            XFreeCursor(display_, made);
    XDestroyWindow(display_, leader_);
    if (colormap_ != DefaultColormap(display_, screen_))
        XFreeColormap(display_, colormap_);
    reapChildren();
    XCloseDisplay(display_);
}

void X11Platform::setApplication(std::string_view title, const ImageView& icon) {
    std::string name(title);
    applicationTitle_ = name;
    std::string latin1 = latin1FromUtf8(title);
    XChangeProperty(display_, leader_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
    XChangeProperty(display_, leader_, atoms_.NET_WM_NAME, atoms_.UTF8_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), int(name.size()));
    applicationIcon_ = iconCardinals(icon);
    if (!applicationIcon_.empty()) {
        XChangeProperty(display_, leader_, atoms_.NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(applicationIcon_.data()),
                        int(applicationIcon_.size()));
    }
    for (X11Window* window : windows_)
        window->applicationIconChanged();
    XFlush(display_);
}

std::unique_ptr<platform::Window> X11Platform::createWindow(const WindowOptions& options,
                                                            WindowClient& client) {
    return std::make_unique<X11Window>(*this, options, client);
}

void X11Platform::addWindow(X11Window* window) {
    windows_.push_back(window);
    if (accessibility_)
        accessibility_->windowAdded(window->id());
}

void X11Platform::removeWindow(X11Window* window) {
    std::erase(windows_, window);
    if (accessibility_)
        accessibility_->windowRemoved(window->id());
}

// Each 8-bit channel scaled to the visual's, rounded: 5 or 6 bits on a 15-
// or 16-bit screen, 8 on most.
unsigned long X11Platform::pixel(Colour colour) const {
    auto scaled = [](unsigned long value, const Channel& channel) {
        return ((value * channel.maximum + 127) / 255) << channel.shift;
    };
    return scaled((colour >> 16) & 0xff, red_) | scaled((colour >> 8) & 0xff, green_) |
           scaled(colour & 0xff, blue_) | opaqueBits_;
}

bool X11Platform::windowManagerRuns() {
    if (fixesEvent_ < 0)
        return XGetSelectionOwner(display_, windowManagerSelection_) != None;
    takeOwnerAnswer();
    return windowManager_ != None;
}

// From here on XFixes tells of every change of the selection's owner (a
// window manager started, replaced, gone), and the owner before the first
// is asked for now and taken when first needed, by when it has come.
void X11Platform::watchWindowManager() {
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(xcb_, &xcb_xfixes_id);
    if (!fixes || !fixes->present)
        return;
    fixesEvent_ = fixes->first_event;
    xcb_discard_reply(
        xcb_, xcb_xfixes_query_version(xcb_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION)
                  .sequence);
    xcb_xfixes_select_selection_input(xcb_, root_, xcb_atom_t(windowManagerSelection_),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    ownerAsked_ = xcb_get_selection_owner(xcb_, xcb_atom_t(windowManagerSelection_)).sequence;
    xcb_flush(xcb_);
}

void X11Platform::takeOwnerAnswer() {
    if (!ownerAsked_)
        return;
    xcb_generic_error_t* error = nullptr;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(xcb_, {*ownerAsked_}, &error);
    ownerAsked_.reset();
    windowManager_ = reply ? reply->owner : None;
    std::free(reply);
    std::free(error);
}

// An event from before the answer to the question is older than the answer.
void X11Platform::noteSelectionOwner(const xcb_xfixes_selection_notify_event_t& event,
                                     std::uint32_t sequence) {
    if (event.selection != windowManagerSelection_)
        return;
    if (ownerAsked_) {
        if (std::int32_t(sequence - *ownerAsked_) < 0)
            return;
        takeOwnerAnswer();
    }
    windowManager_ =
        event.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ? event.owner : None;
}

// Named, so that a test can tell the shapes apart through XFixes.  The
// library is loaded with dlopen when the first cursor is made: no first
// frame needs it.  Without it the cursors work, only unnamed.
void X11Platform::nameCursor(::Cursor made, const char* name) {
    struct Fixes {
        Bool (*query)(Display*, int*, int*) = nullptr;
        void (*setName)(Display*, ::Cursor, const char*) = nullptr;
    };
    static const Fixes fixes = [] {
        Fixes f;
        // Kept for the process's life, as Xlib keeps the extension's hooks.
        void* library = dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL);
        if (library) {
            f.query = reinterpret_cast<decltype(f.query)>(dlsym(library, "XFixesQueryExtension"));
            f.setName =
                reinterpret_cast<decltype(f.setName)>(dlsym(library, "XFixesSetCursorName"));
        }
        if (!f.query || !f.setName) {
            std::fprintf(stderr, "tumbalo: cannot load libXfixes.so.3 (%s): cursors go unnamed\n",
                         library ? "it lacks the cursor calls" : dlerror());
            f = {};
        }
        return f;
    }();
    int event = 0, error = 0;
    if (fixes.setName && fixes.query(display_, &event, &error))
        fixes.setName(display_, made, name);
}

::Cursor X11Platform::cursor(Cursor cursor) {
    ::Cursor& made = cursor == Cursor::Hand ? hand_ : arrow_;
    if (made == None) {
        made = XCreateFontCursor(display_, cursor == Cursor::Hand ? XC_hand2 : XC_left_ptr);
        nameCursor(made, cursor == Cursor::Hand ? "hand2" : "left_ptr");
    }
    return made;
}

// What no first frame needs waits until the windows shown at start-up are
// painted: key repeat as presses only, with no release between two
// repeats, the keyboard map, the watch on the window manager and the
// watch for an accessibility bus (Accessibility.h).  Until then the
// loop's own check drops such releases (dispatch()).
bool X11Platform::settleOnce() {
    Clock::time_point until;
    if (settled_ || timersHeld(Clock::now(), until))
        return false;
    settled_ = true;
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display_, True, &detectable);
    // Xlib reads the keyboard map on the first look-up: here, so that the
    // first key's handling (an Enter's roll) waits for no round trip.
    XKeysymToKeycode(display_, XK_Return);
    watchWindowManager();
    accessibility_ = std::make_unique<X11Accessibility>(*this);
    return true;
}

std::string latin1FromUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t code = 0;
        std::size_t length = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xe0) == 0xc0 && i + 1 < text.size()) {
            code = char32_t(c & 0x1f) << 6 | char32_t(text[i + 1] & 0x3f);
            length = 2;
        } else {
            code = '?';
            length = (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 1;
        }
        out.push_back(code < 0x100 ? char(code) : '?');
        i += length;
    }
    return out;
}

std::vector<unsigned long> iconCardinals(const ImageView& icon) {
    std::vector<unsigned long> out;
    if (icon.width <= 0 || icon.height <= 0 || !icon.pixels)
        return out;
    out.reserve(2 + std::size_t(icon.width) * std::size_t(icon.height));
    out.push_back(unsigned(icon.width));
    out.push_back(unsigned(icon.height));
    for (int i = 0; i < icon.width * icon.height; ++i) {
        std::uint32_t p = icon.pixels[i];
        // Alpha 0 is transparent, everything else opaque, as when drawn.
        out.push_back((p >> 24) == 0 ? 0 : (p | 0xff000000u));
    }
    return out;
}

std::unique_ptr<platform::Platform> createPlatform() {
    return std::make_unique<X11Platform>();
}

} // namespace platform::x11
