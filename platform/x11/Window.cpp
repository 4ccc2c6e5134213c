// A top-level window: its creation with the hints the window manager reads,
// the commands the form layer gives it, and what each X event does to it.
//
// Each window draws into a back buffer (a pixmap of its size).  Exposures
// copy from the buffer when it holds a painted picture; invalidated areas
// gather into one rectangle that the loop has the client paint into the
// buffer and then copies to the window.  The window manager's account is
// the truth for place, frame and state: they are read back from the server
// (the window's origin on the root, _NET_FRAME_EXTENTS, WM_STATE and
// _NET_WM_STATE) and reported to the client when they change; the frame is
// kept as read, and read again once the window manager changes it, so that
// asking for it costs nothing.  Those reads go through XCB, which hands an
// error reply back to the caller: another client may destroy the window at
// any time, and Xlib, while XCB owns the event queue, takes an error reply
// for a lost connection.  A window that
// another client destroyed has been closed by the window system: the
// client is told so, as of a close request, and the next show() makes the
// X window anew with all it had been given.  Pointer input off the
// window's shape, which the server still sends while a press holds the
// pointer for the window, is dropped unless the window took the capture.
// Where no window manager runs, a window takes the keyboard focus itself
// when it is activated (once it can be seen) and when it is clicked.
// A pointer grab (a capture, the program's own move) is sent without
// waiting for its answer, which the loop takes when it comes
// (takeGrabAnswer): a wait would take in all that a flood of clicks has
// sent meanwhile.  The grab counts as taken until a refusal says otherwise.
#include "platform/x11/Internal.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <xcb/xcbext.h> // xcb_poll_for_reply

namespace platform::x11 {

namespace {

constexpr long InputEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                             PointerMotionMask | EnterWindowMask | LeaveWindowMask;
constexpr long WindowEvents =
    InputEvents | ExposureMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask;

// A second press counts as a double click this soon and this near.
constexpr Time DoubleClickMs = 500;
constexpr int DoubleClickDistance = 4;

// A shown window still unmapped this long after its map is asked for again,
// then after twice as long, and so on up to RemapLimit.
constexpr auto RemapAfter = std::chrono::milliseconds(500);
constexpr auto RemapLimit = std::chrono::seconds(8);

constexpr long NetWmMoveResizeMove = 8;
constexpr long NetWmMoveResizeCancel = 11;
constexpr long SourceApplication = 1;

Modifiers modifiersOf(unsigned state) {
    Modifiers m = 0;
    if (state & ShiftMask)
        m |= Shift;
    if (state & ControlMask)
        m |= Control;
    if (state & Mod1Mask)
        m |= Alt;
    return m;
}

struct KeyMeaning {
    KeySym symbol;
    Key key;
    char32_t character;
};

constexpr KeyMeaning NamedKeys[] = {
    {XK_Return, Key::Enter, 13},   {XK_KP_Enter, Key::Enter, 13},
    {XK_Escape, Key::Escape, 27},  {XK_space, Key::Space, 32},
    {XK_KP_Space, Key::Space, 32}, {XK_Tab, Key::Tab, 9},
    {XK_KP_Tab, Key::Tab, 9},      {XK_ISO_Left_Tab, Key::Tab, 9},
    {XK_BackSpace, Key::Other, 8}, {XK_Left, Key::Left, 0},
    {XK_KP_Left, Key::Left, 0},    {XK_Right, Key::Right, 0},
    {XK_KP_Right, Key::Right, 0},  {XK_Up, Key::Up, 0},
    {XK_KP_Up, Key::Up, 0},        {XK_Down, Key::Down, 0},
    {XK_KP_Down, Key::Down, 0},
};

// The key and the character it types, as the desktop makes characters of
// keys: XLookupString's (Latin-1, Ctrl+letter the control character, so
// Ctrl+M is 13 and Ctrl+J 10; keysyms beyond Latin-1 that stand for a
// Unicode character carry it in their low bits), but Ctrl+Enter types 10
// and Ctrl+Backspace 127, where XLookupString gives 13 and 8.
KeyMeaning translate(XKeyEvent& event) {
    char text[8] = {};
    KeySym symbol = NoSymbol;
    int length = XLookupString(&event, text, sizeof text, &symbol, nullptr);
    const bool control = (event.state & ControlMask) != 0;
    for (const KeyMeaning& named : NamedKeys) {
        if (named.symbol == symbol) {
            KeyMeaning meaning = named;
            if (control && meaning.character == 13)
                meaning.character = 10;
            else if (control && meaning.character == 8)
                meaning.character = 127;
            return meaning;
        }
    }
    char32_t character = 0;
    if (length == 1)
        character = static_cast<unsigned char>(text[0]);
    else if ((symbol & 0xff000000) == 0x01000000)
        character = char32_t(symbol & 0x00ffffff);
    return {symbol, Key::Other, character};
}

// A property's 32-bit items if the window has it with that type; no value
// when it has not, or when the window is gone.
std::optional<std::vector<std::uint32_t>> readItems(xcb_connection_t* connection, ::Window window,
                                                    Atom property, Atom type, std::uint32_t most) {
    const auto cookie = xcb_get_property(connection, 0, xcb_window_t(window), xcb_atom_t(property),
                                         xcb_atom_t(type), 0, most);
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    std::free(error);
    std::optional<std::vector<std::uint32_t>> items;
    if (reply && reply->type == type && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        items.emplace(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

void sendToRoot(X11Platform& platform, ::Window window, Atom type,
                std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (long value : data)
        event.xclient.data.l[i++] = value;
    XSendEvent(platform.display(), platform.root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

X11Window::X11Window(X11Platform& platform, const WindowOptions& options, WindowClient& client)
    : platform_(platform), client_(client) {
    size_ = {std::max(1, options.clientSize.width), std::max(1, options.clientSize.height)};
    resizable_ = options.resizable && !options.dialog;
    decorated_ = options.decorated;
    dialog_ = options.dialog;
    background_ = options.background;
    title_ = options.title;
    if (options.decorated)
        outerSize_ = options.outerSize;
    reportedPosition_ = options.position;
    ownPlace_ = options.position;
    if (auto* owner = dynamic_cast<X11Window*>(options.owner))
        owner_ = owner->id();
    skipTaskbar_ = owner_ != None || !options.taskbarEntry;
    applicationIconChanged(); // before the window: only kept
    makeWindow();
    gc_ = XCreateGC(platform_.display(), window_, 0, nullptr);
    XSetGraphicsExposures(platform_.display(), gc_, False);
    makeBackBuffer();
    damage_ = {0, 0, size_.width, size_.height};
    platform_.addWindow(this);
}

// The X window with everything the window manager reads, and what the
// window has been given since: made anew when another client destroyed it.
void X11Window::makeWindow() {
    ::Display* display = platform_.display();
    const Atoms& atoms = platform_.atoms();
    const Point at = reportedPosition_.value_or(Point{});
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // the buffer covers it all; no flash of a background
    attributes.background_pixel = background_ ? platform_.pixel(*background_) : 0;
    attributes.border_pixel = 0;
    attributes.colormap = platform_.colormap();
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = WindowEvents;
    attributes.cursor = cursor_;
    window_ =
        XCreateWindow(display, platform_.root(), at.x, at.y, unsigned(size_.width),
                      unsigned(size_.height), 0, platform_.depth(), InputOutput, platform_.visual(),
                      (background_ ? CWBackPixel : CWBackPixmap) | CWBorderPixel | CWColormap |
                          CWBitGravity | CWEventMask | CWCursor,
                      &attributes);

    XClassHint classHint{const_cast<char*>("tumbalo"), const_cast<char*>("Tumbalo")};
    XSetClassHint(display, window_, &classHint);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint | StateHint | WindowGroupHint;
    hints->input = True;
    hints->initial_state = NormalState;
    hints->window_group = platform_.groupLeader();
    XSetWMHints(display, window_, hints);
    XFree(hints);
    Atom protocols[] = {atoms.WM_DELETE_WINDOW};
    XSetWMProtocols(display, window_, protocols, 1);
    setSizeHints();

    platform_.nameClient(window_);

    if (!decorated_ || dialog_) {
        // Motif hints: flags (functions 1, decorations 2), functions,
        // decorations, input mode, status.  A frameless window: decorations
        // none.  A dialog box: moving and closing only, a border and a title
        // bar with its menu, and so only the close button.
        constexpr long FuncMove = 4, FuncClose = 32, DecorBorder = 2, DecorTitle = 8,
                       DecorMenu = 16;
        long motif[5] = {2, 0, 0, 0, 0};
        if (decorated_) {
            motif[0] = 1 | 2;
            motif[1] = FuncMove | FuncClose;
            motif[2] = DecorBorder | DecorTitle | DecorMenu;
        }
        XChangeProperty(display, window_, atoms.MOTIF_WM_HINTS, atoms.MOTIF_WM_HINTS, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    }
    if (owner_ != None)
        XSetTransientForHint(display, window_, owner_);
    Atom type = owner_ != None || dialog_ ? atoms.NET_WM_WINDOW_TYPE_DIALOG
                                          : atoms.NET_WM_WINDOW_TYPE_NORMAL;
    XChangeProperty(display, window_, atoms.NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    writeNetWmState();
    sendTitle();
    setIconProperty(icon_);
    if (shape_)
        sendShape();
    // The frame a decorated window will get, asked as soon as its hints are
    // set: by its first showing the window manager has mostly answered, and
    // the window is mapped at the size that fits it (show()).
    if (decorated_ && platform_.windowManagerSupports(atoms.NET_REQUEST_FRAME_EXTENTS)) {
        sendToRoot(platform_, window_, atoms.NET_REQUEST_FRAME_EXTENTS, {});
        XFlush(display);
    }
}

// Another client destroyed the window: a new one takes its place, as it
// stood, unmapped, and nothing of the old one's dealings with the window
// manager is waited for.
void X11Window::makeWindowAgain() {
    gone_ = false;
    reparented_ = false;
    mapped_ = false;
    viewable_ = false;
    state_ = WindowState::Normal;
    stateStale_ = false;
    positionStale_ = false;
    placeKnown_.reset();
    frameRead_.reset();
    requestedMoveButton_ = 0;
    focusWhenSeen_ = false;
    active_ = false; // the focus went with the old one
    makeWindow();
    exposed_ = {};
    damage_ = {0, 0, size_.width, size_.height};
}

X11Window::~X11Window() {
    *alive_ = false;
    ::Display* display = platform_.display();
    forgetGrab();
    if (captured_ || move_.active)
        XUngrabPointer(display, CurrentTime);
    platform_.removeWindow(this);
    freeBackBuffer();
    XFreeGC(display, gc_);
    if (!gone_)
        XDestroyWindow(display, window_);
    XFlush(display);
}

void X11Window::makeBackBuffer() {
    ::Display* display = platform_.display();
    buffer_ = XCreatePixmap(display, window_, unsigned(size_.width), unsigned(size_.height),
                            unsigned(platform_.depth()));
    bufferPicture_ = XRenderCreatePicture(display, buffer_, platform_.visualFormat(), 0, nullptr);
    bufferPainted_ = false;
}

void X11Window::freeBackBuffer() {
    ::Display* display = platform_.display();
    XRenderFreePicture(display, bufferPicture_);
    if (xftDraw_) {
        fontLibrary().XftDrawDestroy(xftDraw_);
        xftDraw_ = nullptr;
    }
    XFreePixmap(display, buffer_);
}

void X11Window::setSizeHints() {
    XSizeHints* hints = XAllocSizeHints();
    // The designed place is the user's choice: the window manager keeps it.
    hints->flags = USPosition | PPosition | PSize | PWinGravity;
    Point at = reportedPosition_.value_or(Point{});
    hints->x = at.x;
    hints->y = at.y;
    hints->width = size_.width;
    hints->height = size_.height;
    hints->win_gravity = NorthWestGravity; // the position is the frame's
    if (!resizable_) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = size_.width;
        hints->min_height = hints->max_height = size_.height;
    }
    XSetWMNormalHints(platform_.display(), window_, hints);
    XFree(hints);
}

void X11Window::setTitle(std::string_view title) {
    title_ = title;
    sendTitle();
}

void X11Window::sendTitle() {
    const std::string_view title = title_;
    ::Display* display = platform_.display();
    const Atoms& atoms = platform_.atoms();
    std::string utf8(title);
    std::string latin1 = latin1FromUtf8(title);
    for (Atom name : {Atom(XA_WM_NAME), Atom(XA_WM_ICON_NAME)}) {
        XChangeProperty(display, window_, name, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
    }
    for (Atom name : {atoms.NET_WM_NAME, atoms.NET_WM_ICON_NAME}) {
        XChangeProperty(display, window_, name, atoms.UTF8_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    }
    XFlush(display);
}

void X11Window::setIconProperty(const std::vector<unsigned long>& icon) {
    if (&icon != &icon_)
        icon_ = icon;
    if (window_ == None)
        return;
    ::Display* display = platform_.display();
    if (icon.empty()) {
        XDeleteProperty(display, window_, platform_.atoms().NET_WM_ICON);
    } else {
        XChangeProperty(display, window_, platform_.atoms().NET_WM_ICON, XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                        int(icon.size()));
    }
    XFlush(display);
}

void X11Window::setIcon(const ImageView& icon) {
    std::vector<unsigned long> cardinals = iconCardinals(icon);
    hasOwnIcon_ = !cardinals.empty();
    setIconProperty(hasOwnIcon_ ? cardinals : platform_.applicationIcon());
}

void X11Window::applicationIconChanged() {
    if (!hasOwnIcon_)
        setIconProperty(platform_.applicationIcon());
}

void X11Window::setEnabled(bool enabled) {
    enabled_ = enabled;
}

// The states the window asks for when it is mapped.  A window manager drops
// _NET_WM_STATE when a window is withdrawn, so each showing writes it anew.
// The maximising the user left the window in is asked for once the window
// manager has mapped it, so that it knows the size to restore it to (a
// window mapped maximised has none); without a window manager that reads
// the requests it goes into the property.
void X11Window::writeNetWmState() {
    const Atoms& atoms = platform_.atoms();
    std::vector<Atom> states;
    if (!platform_.windowManagerSupports(atoms.NET_WM_STATE))
        states = std::exchange(keptStates_, {});
    if (skipTaskbar_)
        states.push_back(atoms.NET_WM_STATE_SKIP_TASKBAR);
    if (modal_)
        states.push_back(atoms.NET_WM_STATE_MODAL);
    if (states.empty()) {
        XDeleteProperty(platform_.display(), window_, atoms.NET_WM_STATE);
        return;
    }
    XChangeProperty(platform_.display(), window_, atoms.NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
}

void X11Window::setModal(bool modal) {
    if (modal == modal_)
        return;
    modal_ = modal;
    if (visible_) {
        // A mapped window's state is the window manager's: ask it.
        constexpr long Remove = 0, Add = 1;
        sendToRoot(platform_, window_, platform_.atoms().NET_WM_STATE,
                   {modal ? Add : Remove, long(platform_.atoms().NET_WM_STATE_MODAL), 0,
                    SourceApplication});
        XFlush(platform_.display());
    }
}

void X11Window::show() {
    ::Display* display = platform_.display();
    if (visible_) {
        if (state_ == WindowState::Minimized) {
            XMapRaised(display, window_); // asks the window manager to restore it
            XFlush(display);
        }
        return;
    }
    if (gone_)
        makeWindowAgain();
    visible_ = true;
    ownPlace_.reset();
    writeNetWmState();
    firstPaintDue_ = true;
    shownAt_ = Clock::now();
    // Fitted before the map when the frame asked for at creation is known,
    // so that the first paint is at the final size; else when it comes.
    // Not known when last read, it may be by now.
    if (decorated_ && frameRead_ && !*frameRead_)
        frameRead_.reset();
    fitIntoOuterSize();
    remapWait_ = RemapAfter;
    remapAt_ = shownAt_ + remapWait_;
    XMapRaised(display, window_);
    XFlush(display);
}

// A window manager may never carry out a map it was asked for: openbox,
// starting, can leave the request unread in its queue until some other
// event reaches it.  Asking again wakes it, and one that unmapped the window
// without minimising it is asked to show it again.  A minimised window is
// the window manager's to bring back.
std::optional<Clock::time_point> X11Window::remapIfLost(Clock::time_point now) {
    if (!visible_ || mapped_ || !remapAt_ || gone_)
        return std::nullopt;
    if (now < *remapAt_)
        return remapAt_;
    if (readState() == WindowState::Minimized) {
        remapAt_.reset();
        return std::nullopt;
    }
    XMapWindow(platform_.display(), window_);
    XFlush(platform_.display());
    remapWait_ = std::min<Clock::duration>(remapWait_ * 2, RemapLimit);
    remapAt_ = now + remapWait_;
    return remapAt_;
}

void X11Window::hide() {
    if (!visible_)
        return;
    ::Display* display = platform_.display();
    if (captured_ || move_.active) {
        captured_ = false;
        move_.active = false;
        forgetGrab();
        XUngrabPointer(display, CurrentTime);
    }
    // Unless the states of the last showing were never asked for (hidden
    // before the window manager mapped it), keep the maximising it has.
    if (keptStates_.empty() && !gone_) {
        const Atoms& atoms = platform_.atoms();
        for (Atom state : netWmStates())
            if (state == atoms.NET_WM_STATE_MAXIMIZED_VERT ||
                state == atoms.NET_WM_STATE_MAXIMIZED_HORZ)
                keptStates_.push_back(state);
    }
    visible_ = false;
    viewable_ = false;
    firstPaintDue_ = false;
    remapAt_.reset();
    focusWhenSeen_ = false;
    if (gone_)
        return;
    XWithdrawWindow(display, window_, platform_.screen());
    XFlush(display);
}

void X11Window::minimize() {
    ::Display* display = platform_.display();
    XIconifyWindow(display, window_, platform_.screen());
    XFlush(display);
}

void X11Window::raise() {
    ::Display* display = platform_.display();
    XRaiseWindow(display, window_);
    XFlush(display);
}

void X11Window::activate() {
    ::Display* display = platform_.display();
    const Atoms& atoms = platform_.atoms();
    if (platform_.windowManagerSupports(atoms.NET_ACTIVE_WINDOW)) {
        sendToRoot(platform_, window_, atoms.NET_ACTIVE_WINDOW,
                   {SourceApplication, long(platform_.lastInputTime()), 0});
    } else if (viewable_) {
        XSetInputFocus(display, window_, RevertToParent, CurrentTime);
    } else {
        focusWhenSeen_ = true; // the focus can go only to a viewable window
    }
    XFlush(display);
}

void X11Window::setPosition(Point screenPosition) {
    if (ownPlace_)
        ownPlace_ = screenPosition;
    ::Display* display = platform_.display();
    // With NorthWestGravity the window manager puts the frame there.
    XMoveWindow(display, window_, screenPosition.x, screenPosition.y);
    XFlush(display);
}

Point X11Window::clientOrigin() const {
    xcb_connection_t* connection = platform_.xcb();
    const auto cookie = xcb_translate_coordinates(connection, xcb_window_t(window_),
                                                  xcb_window_t(platform_.root()), 0, 0);
    xcb_generic_error_t* error = nullptr;
    xcb_translate_coordinates_reply_t* reply =
        xcb_translate_coordinates_reply(connection, cookie, &error);
    std::free(error);
    Point origin;
    if (reply)
        origin = {reply->dst_x, reply->dst_y};
    std::free(reply);
    return origin;
}

Point X11Window::position() const {
    if (ownPlace_)
        return *ownPlace_; // never shown yet: where it was put
    Point origin = clientOrigin();
    if (reparented_) {
        const Edges frame = frameExtents().value_or(Edges{});
        origin.x -= frame.left;
        origin.y -= frame.top;
    }
    return origin;
}

void X11Window::setClientSize(Size size) {
    size.width = std::max(1, size.width);
    size.height = std::max(1, size.height);
    if (!resizable_) {
        Size old = size_;
        size_ = size;
        setSizeHints();
        size_ = old;
    }
    XResizeWindow(platform_.display(), window_, unsigned(size.width), unsigned(size.height));
    XFlush(platform_.display());
}

// _NET_FRAME_EXTENTS once the window manager has set it; before that a
// frameless window has none, and a decorated one's is not known.
std::optional<Edges> X11Window::frameExtents() const {
    if (!frameRead_)
        frameRead_ = readFrameExtents();
    return *frameRead_;
}

std::optional<Edges> X11Window::readFrameExtents() const {
    std::optional<Edges> extents;
    if (!decorated_)
        extents = Edges{};
    const auto v = readItems(platform_.xcb(), window_, platform_.atoms().NET_FRAME_EXTENTS,
                             XA_CARDINAL, 4); // left, right, top, bottom
    if (v && v->size() == 4)
        extents = Edges{int((*v)[0]), int((*v)[2]), int((*v)[1]), int((*v)[3])};
    return extents;
}

void X11Window::setShape(std::optional<std::span<const Rect>> banded) {
    if (!platform_.hasShape())
        return; // no SHAPE extension: the window stays a rectangle
    if (banded)
        shape_.emplace(banded->begin(), banded->end());
    else
        shape_.reset();
    sendShape();
}

void X11Window::sendShape() {
    // Xlib's requests so far go first (the window's creation among them).
    XFlush(platform_.display());
    xcb_connection_t* connection = platform_.xcb();
    std::vector<xcb_rectangle_t> rectangles;
    if (shape_) {
        rectangles.reserve(shape_->size());
        for (const Rect& r : *shape_) {
            if (!r.empty()) {
                rectangles.push_back({std::int16_t(r.left), std::int16_t(r.top),
                                      std::uint16_t(r.width()), std::uint16_t(r.height())});
            }
        }
    }
    for (xcb_shape_kind_t kind : {XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_INPUT}) {
        if (!shape_) {
            xcb_shape_mask(connection, XCB_SHAPE_SO_SET, kind, window_, 0, 0, XCB_NONE);
        } else {
            xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_YX_BANDED,
                                 window_, 0, 0, std::uint32_t(rectangles.size()),
                                 rectangles.data());
        }
    }
    xcb_flush(connection);
}

bool X11Window::holds(Point at) const {
    if (!Rect{0, 0, size_.width, size_.height}.contains(at))
        return false;
    return !shape_ || std::any_of(shape_->begin(), shape_->end(),
                                  [&](const Rect& r) { return r.contains(at); });
}

void X11Window::beginMove(Button button, Point at) {
    ::Display* display = platform_.display();
    const Atoms& atoms = platform_.atoms();
    // The window manager cannot take the pointer while we hold it.
    captured_ = false;
    captureLossPending_ = false;
    forgetGrab();
    XUngrabPointer(display, CurrentTime);
    const Point origin = pressOrigin_ ? *pressOrigin_ : clientOrigin();
    int rootX = origin.x + at.x, rootY = origin.y + at.y;
    unsigned xButton = button == Button::Left ? 1 : button == Button::Middle ? 2 : 3;
    if (platform_.windowManagerSupports(atoms.NET_WM_MOVERESIZE)) {
        // A click handled late is over already: asked for now, the move
        // would follow the pointer until the cancel reached the window
        // manager.
        if (platform_.releaseWaiting(window_, xButton)) {
            XFlush(display);
            return;
        }
        sendToRoot(platform_, window_, atoms.NET_WM_MOVERESIZE,
                   {rootX, rootY, NetWmMoveResizeMove, long(xButton), SourceApplication});
        requestedMoveButton_ = xButton;
        XFlush(display);
        return;
    }
    // No window manager that moves on request: follow the pointer ourselves.
    // Until the grab's answer comes, the press's own grab brings us the
    // moves and the release.
    move_ = {true, xButton, rootX, rootY, reparented_ ? position() : origin};
    askForGrab(true, XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION);
}

void X11Window::endFallbackMove() {
    move_.active = false;
    forgetGrab();
    XUngrabPointer(platform_.display(), CurrentTime);
    XFlush(platform_.display());
}

unsigned X11Window::askForGrab(bool forMove, std::uint16_t events) {
    forgetGrab();
    xcb_connection_t* connection = platform_.xcb();
    const xcb_grab_pointer_cookie_t cookie =
        xcb_grab_pointer(connection, forMove ? 0 : 1, window_, events, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    grabAsked_ = GrabAsked{cookie.sequence, forMove};
    xcb_flush(connection);
    return cookie.sequence;
}

// An answer no longer wanted is dropped by XCB when it comes.
void X11Window::forgetGrab() {
    if (grabAsked_)
        xcb_discard_reply(platform_.xcb(), grabAsked_->sequence);
    grabAsked_.reset();
}

bool X11Window::takeGrabAnswer() {
    if (!grabAsked_)
        return false;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(platform_.xcb(), grabAsked_->sequence, &reply, &error))
        return false;
    const bool forMove = grabAsked_->forMove;
    grabAsked_.reset();
    const bool taken =
        reply && static_cast<xcb_grab_pointer_reply_t*>(reply)->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    std::free(error);
    if (taken)
        return true;
    // Refused (another client holds the pointer, or the window is gone from
    // the screen): no move, or the capture is lost, told from the loop.
    if (forMove) {
        move_.active = false;
    } else if (captured_) {
        captured_ = false;
        captureLossPending_ = true;
    }
    return true;
}

void X11Window::setCursor(Cursor cursor) {
    cursor_ = platform_.cursor(cursor);
    XDefineCursor(platform_.display(), window_, cursor_);
    XFlush(platform_.display());
}

void X11Window::invalidate(const Rect& area) {
    damage_ = damage_.united(area.intersection({0, 0, size_.width, size_.height}));
}

void X11Window::captureMouse() {
    if (move_.active)
        return;
    // Taken until the answer says otherwise; a refusal is told from the loop.
    captured_ = true;
    captureLossPending_ = false;
    const unsigned sequence =
        askForGrab(false, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                              XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                              XCB_EVENT_MASK_LEAVE_WINDOW);
    // As an event's serial is made of XCB's sequence (Loop.cpp).
    grabSerial_ = (NextRequest(platform_.display()) & ~0xffffffffUL) | sequence;
}

void X11Window::releaseMouse() {
    captureLossPending_ = false;
    if (captured_) {
        captured_ = false;
        forgetGrab();
        XUngrabPointer(platform_.display(), CurrentTime);
        XFlush(platform_.display());
    }
}

bool X11Window::deliverPendingCaptureLoss() {
    if (!captureLossPending_)
        return false;
    captureLossPending_ = false;
    client_.captureLost();
    return true;
}

bool X11Window::repaintPending() const {
    return viewable_ && (!damage_.empty() || !exposed_.empty());
}

bool X11Window::awaitingFirstPaint(Clock::time_point& since) const {
    since = shownAt_;
    return visible_ && firstPaintDue_;
}

void X11Window::repaint() {
    Rect whole{0, 0, size_.width, size_.height};
    Rect area = damage_.intersection(whole);
    damage_ = {};
    if (!area.empty()) {
        auto alive = alive_;
        {
            X11Surface surface(platform_, buffer_, gc_, xftDraw_, bufferPicture_, area);
            client_.paint(surface, area);
            if (!*alive)
                surface.abandon();
        }
        if (!*alive)
            return;
        bufferPainted_ = true;
        exposed_ = exposed_.united(area);
    }
    Rect copy = exposed_.intersection(whole);
    exposed_ = {};
    if (bufferPainted_ && !copy.empty()) {
        XCopyArea(platform_.display(), buffer_, window_, gc_, copy.left, copy.top,
                  unsigned(copy.width()), unsigned(copy.height()), copy.left, copy.top);
        firstPaintDue_ = false;
    }
    XFlush(platform_.display());
}

std::vector<Atom> X11Window::netWmStates() const {
    std::vector<Atom> states;
    if (const auto items =
            readItems(platform_.xcb(), window_, platform_.atoms().NET_WM_STATE, XA_ATOM, 64))
        states.assign(items->begin(), items->end());
    return states;
}

WindowState X11Window::readState() const {
    const Atoms& atoms = platform_.atoms();
    bool hidden = false, vertical = false, horizontal = false;
    const auto wmState = readItems(platform_.xcb(), window_, atoms.WM_STATE, atoms.WM_STATE, 2);
    const bool iconic = wmState && !wmState->empty() && (*wmState)[0] == IconicState;
    for (Atom state : netWmStates()) {
        hidden |= state == atoms.NET_WM_STATE_HIDDEN;
        vertical |= state == atoms.NET_WM_STATE_MAXIMIZED_VERT;
        horizontal |= state == atoms.NET_WM_STATE_MAXIMIZED_HORZ;
    }
    if (iconic || hidden)
        return WindowState::Minimized;
    return vertical && horizontal ? WindowState::Maximized : WindowState::Normal;
}

void X11Window::handle(XEvent& event) {
    const Atoms& atoms = platform_.atoms();
    switch (event.type) {
    case Expose: {
        const XExposeEvent& e = event.xexpose;
        Rect r{e.x, e.y, e.x + e.width, e.y + e.height};
        viewable_ = true;
        if (focusWhenSeen_) {
            focusWhenSeen_ = false;
            if (enabled_)
                XSetInputFocus(platform_.display(), window_, RevertToParent, CurrentTime);
        }
        if (bufferPainted_)
            exposed_ = exposed_.united(r);
        else
            damage_ = damage_.united(r);
        break;
    }
    case MapNotify:
        mapped_ = true;
        remapAt_.reset();
        remapWait_ = RemapAfter;
        if (!keptStates_.empty()) {
            constexpr long Add = 1;
            const std::vector<Atom> states = std::exchange(keptStates_, {});
            sendToRoot(
                platform_, window_, atoms.NET_WM_STATE,
                {Add, long(states[0]), states.size() > 1 ? long(states[1]) : 0, SourceApplication});
            XFlush(platform_.display());
        }
        break;
    case UnmapNotify:
        viewable_ = false;
        mapped_ = false;
        if (visible_ && !gone_)
            remapAt_ = Clock::now() + remapWait_;
        if (captured_) {
            captured_ = false;
            client_.captureLost();
        }
        break;
    case DestroyNotify:
        // Ours leave the loop's list before they are destroyed: this one
        // was destroyed by another client, and so closed by the window
        // system.  Nothing is asked of it again, nor drawn into it.
        if (event.xdestroywindow.window == window_) {
            gone_ = true;
            viewable_ = false;
            remapAt_.reset();
            client_.closeRequested();
            return;
        }
        break;
    case ReparentNotify:
        reparented_ = event.xreparent.parent != platform_.root();
        placeKnown_.reset(); // read back when it is reported
        positionStale_ = true;
        break;
    case ConfigureNotify:
        if (Size size{event.xconfigure.width, event.xconfigure.height}; size != size_) {
            size_ = size;
            freeBackBuffer();
            makeBackBuffer();
            damage_ = {0, 0, size_.width, size_.height};
            auto alive = alive_;
            client_.resized(size_);
            if (!*alive)
                return;
        }
        handleConfigure(event.xconfigure);
        break;
    case PropertyNotify:
        handleProperty(event.xproperty);
        break;
    case ClientMessage:
        // Closing is a command, not input: it comes through while the
        // window's input is disabled too, and the form decides.
        if (event.xclient.message_type == atoms.WM_PROTOCOLS &&
            Atom(event.xclient.data.l[0]) == atoms.WM_DELETE_WINDOW)
            client_.closeRequested();
        break;
    case FocusIn:
    case FocusOut:
        handleFocus(event.xfocus, event.type == FocusIn);
        break;
    case EnterNotify:
    case LeaveNotify:
        if (captured_ && event.xcrossing.mode == NotifyUngrab &&
            event.xcrossing.serial >= grabSerial_) {
            captured_ = false; // the server ended our grab
            client_.captureLost();
        }
        break;
    case ButtonPress:
    case ButtonRelease:
        handleButton(event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify: {
        const XMotionEvent& e = event.xmotion;
        platform_.noteInputTime(e.time);
        if (move_.active) {
            setPosition({move_.windowAt.x + e.x_root - move_.pointerX,
                         move_.windowAt.y + e.y_root - move_.pointerY});
        } else if (enabled_ && (captured_ || holds({e.x, e.y}))) {
            client_.mouseMove({e.x, e.y}, modifiersOf(e.state));
        }
        break;
    }
    case KeyPress:
    case KeyRelease:
        handleKey(event.xkey, event.type == KeyPress);
        break;
    default:
        break;
    }
}

void X11Window::handleConfigure(const XConfigureEvent& event) {
    // The window manager's own (synthetic) notice carries the client's
    // place on the root, as it has made it; reading the place back instead
    // could race with its moving the frame.  A real notice of a reparented
    // window is relative to the frame: then the place is read back.
    if (event.send_event && !reparented_)
        return; // about a frame that is not there yet (openbox sends one early)
    if (event.send_event || !reparented_)
        placeKnown_ = Point{event.x, event.y};
    else
        placeKnown_.reset();
    positionStale_ = true;
}

// What the window manager did to the window is reported once the repaints
// are done: the round trips that read it back never hold up a frame, and a
// run of notices costs one read.
bool X11Window::reportWindowManagerChanges() {
    Clock::time_point since;
    if ((!stateStale_ && !positionStale_) ||
        (awaitingFirstPaint(since) && Clock::now() < since + FirstPaintHold))
        return false;
    auto alive = alive_;
    if (stateStale_) {
        stateStale_ = false;
        if (visible_) {
            if (WindowState state = readState(); state != state_) {
                state_ = state;
                client_.stateChanged(state);
                if (!*alive)
                    return true;
            }
        }
    }
    if (positionStale_) {
        positionStale_ = false;
        Point at = placeKnown_ ? *placeKnown_ : clientOrigin();
        if (reparented_) {
            const Edges frame = frameExtents().value_or(Edges{});
            at.x -= frame.left;
            at.y -= frame.top;
        }
        if (reportedPosition_ != at) {
            reportedPosition_ = at;
            client_.moved(at);
        }
    }
    return true;
}

void X11Window::handleProperty(const XPropertyEvent& event) {
    const Atoms& atoms = platform_.atoms();
    if (event.atom == atoms.NET_FRAME_EXTENTS) {
        frameRead_.reset();
        fitIntoOuterSize();
        return;
    }
    // A hidden window keeps the state it was left in; the window manager's
    // clearing it on withdrawal is no change of the user's.
    if ((event.atom != atoms.WM_STATE && event.atom != atoms.NET_WM_STATE) || !visible_)
        return;
    stateStale_ = true;
}

// The first time the window manager tells its frame, the client area takes
// what the outer size leaves; after that the user's sizing stands.  The
// outer size is meant for the normal frame: while the window is maximised
// or full screen its frame is another (thinner or none), and the window
// manager would restore the window to a size fitted to that, so the fit
// waits for the frame it tells once the window is back to normal.
void X11Window::fitIntoOuterSize() {
    if (!outerSize_)
        return;
    const Atoms& atoms = platform_.atoms();
    for (Atom state : netWmStates())
        if (state == atoms.NET_WM_STATE_MAXIMIZED_VERT ||
            state == atoms.NET_WM_STATE_MAXIMIZED_HORZ || state == atoms.NET_WM_STATE_FULLSCREEN)
            return;
    const std::optional<Edges> frame = frameExtents();
    if (!frame)
        return;
    const Size client{outerSize_->width - frame->left - frame->right,
                      outerSize_->height - frame->top - frame->bottom};
    outerSize_.reset();
    if (client != size_)
        setClientSize(client);
}

void X11Window::handleFocus(const XFocusChangeEvent& event, bool in) {
    // Grabs (a window manager's key binding, a move) leave the window active;
    // NotifyPointer is focus that merely follows the pointer through us.
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab || event.detail == NotifyPointer)
        return;
    if (in != active_) {
        active_ = in;
        client_.activated(in);
    }
}

void X11Window::handleButton(const XButtonEvent& event, bool press) {
    platform_.noteInputTime(event.time);
    if (move_.active) {
        if (!press && event.button == move_.button)
            endFallbackMove();
        return;
    }
    // A quick click's release can come before the window manager has read
    // the move request; it would then start a move with the button already
    // up, and the window would follow the pointer until the next click.
    if (!press && requestedMoveButton_ != 0 && event.button == requestedMoveButton_) {
        sendToRoot(platform_, window_, platform_.atoms().NET_WM_MOVERESIZE,
                   {0, 0, NetWmMoveResizeCancel, long(requestedMoveButton_), SourceApplication});
        XFlush(platform_.display());
    }
    if (press || event.button == requestedMoveButton_)
        requestedMoveButton_ = 0;
    if (event.button < 1 || event.button > 5)
        return;
    Point at{event.x, event.y};
    Modifiers modifiers = modifiersOf(event.state);
    if (event.button >= 4) { // the wheel: one press per click, away from the user is +1
        if (press && enabled_)
            client_.wheel(event.button == 4 ? 1 : -1, at, modifiers);
        return;
    }
    Button button = event.button == 1   ? Button::Left
                    : event.button == 2 ? Button::Middle
                                        : Button::Right;
    if (!enabled_) {
        if (press)
            client_.pressedWhileDisabled();
        return;
    }
    // Without a window manager nobody else gives the focus on a click.
    if (press && !active_ && !platform_.windowManagerRuns())
        XSetInputFocus(platform_.display(), window_, RevertToParent, event.time);
    if (!press) {
        // The server hands us the release of every press it saw on the
        // window (its implicit grab); unless we took the pointer ourselves,
        // one off the window's shape belongs to whatever lies there.
        if (captured_ || holds(at))
            client_.mouseUp(button, at, modifiers);
        return;
    }
    X11Platform::Press& last = platform_.lastPress();
    bool twice = last.pairOpen && last.window == window_ && last.button == event.button &&
                 event.time - last.time <= DoubleClickMs &&
                 std::abs(event.x - last.x) <= DoubleClickDistance &&
                 std::abs(event.y - last.y) <= DoubleClickDistance;
    // A double closes the pair: a third quick press starts a new one.
    last = {window_, event.button, event.time, event.x, event.y, !twice};
    // Where the window stood at the press, from the press itself: a move
    // started from it asks the server nothing (under a flood of clicks each
    // reply would take in all the server holds for us).
    pressOrigin_ = Point{event.x_root - event.x, event.y_root - event.y};
    auto alive = alive_;
    client_.mouseDown(button, at, modifiers, twice);
    if (*alive)
        pressOrigin_.reset();
}

void X11Window::handleKey(XKeyEvent& event, bool press) {
    platform_.noteInputTime(event.time);
    if (!enabled_)
        return;
    KeyMeaning meaning = translate(event);
    Modifiers modifiers = modifiersOf(event.state);
    if (!press) {
        client_.keyUp(meaning.key, modifiers);
        return;
    }
    // The key, then (unless the client used it up, or the window went) the
    // character; typed with Alt and not Ctrl it is a system character.
    const std::shared_ptr<bool> alive = alive_;
    const bool usedUp = client_.keyDown(meaning.key, modifiers);
    if (usedUp || !*alive || meaning.character == 0)
        return;
    client_.typed(meaning.character, (modifiers & Alt) != 0 && (modifiers & Control) == 0);
}

} // namespace platform::x11
