// A top-level window: its creation with the styles the system reads, the
// commands the form layer gives it, and what each message does to it.
//
// A frameless window is a WS_POPUP; a decorated one has a caption, a system
// menu and a minimise box, and when it may be sized a sizing frame and a
// maximise box.  An owned window stays above its owner and has no taskbar
// button.  Each window draws into a back buffer (a DIB section of its client
// size): WM_PAINT has the client paint the invalid area into the buffer and
// copies that area to the screen with BitBlt.  The window shape is a window
// region made from the banded rectangles (ExtCreateRegion, SetWindowRgn):
// outside it the window neither shows nor takes the mouse.  The move is the
// system's: ReleaseCapture, then WM_SYSCOMMAND SC_MOVE | HTCAPTION to the
// window itself, which DefWindowProc turns into its own nested move loop;
// beginMove returns when the button is up.  A screen reader's WM_GETOBJECT
// is answered with the window's IAccessible (Accessible.cpp), made then.
#include "platform/win32/Accessible.h"
#include "platform/win32/Internal.h"

#include <algorithm>
#include <windowsx.h>

namespace platform::win32 {

namespace {

// Posted to a window whose captureMouse() the system refused, so that the
// client hears of it from the loop, not from inside its own call.
constexpr UINT CaptureRefusedMessage = WM_APP + 2;
constexpr WPARAM MoveByCaption = SC_MOVE | HTCAPTION; // 0xF012
// Posted to a window made on a monitor whose density differs from the one
// the forms were fitted to at start-up (the primary monitor's): wParam is
// the window's own density.  The system sends no WM_DPICHANGED for where a
// window is made, and the client hears of it from the loop, once its form
// has loaded.
constexpr UINT MonitorDensityMessage = WM_APP + 3;

// The density the system gives the window (GetDpiForWindow, Windows 10 from
// 1607); 0 where it cannot tell.
int windowPixelsPerInch(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const GetDpiForWindowFn get =
        reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const int ppi = get != nullptr ? int(get(window)) : 0;
    return ppi >= 24 && ppi <= 960 ? ppi : 0;
}

Modifiers heldModifiers() {
    Modifiers m = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        m |= Shift;
    if (GetKeyState(VK_CONTROL) < 0)
        m |= Control;
    if (GetKeyState(VK_MENU) < 0)
        m |= Alt;
    return m;
}

Key keyOf(WPARAM virtualKey) {
    switch (virtualKey) {
    case VK_RETURN:
        return Key::Enter;
    case VK_ESCAPE:
        return Key::Escape;
    case VK_SPACE:
        return Key::Space;
    case VK_TAB:
        return Key::Tab;
    case VK_LEFT:
        return Key::Left;
    case VK_RIGHT:
        return Key::Right;
    case VK_UP:
        return Key::Up;
    case VK_DOWN:
        return Key::Down;
    default:
        return Key::Other;
    }
}

RECT toRECT(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

Win32Window::Win32Window(Win32Platform& platform, const WindowOptions& options,
                         WindowClient& client)
    : platform_(platform), client_(client) {
    size_ = {std::max(1, options.clientSize.width), std::max(1, options.clientSize.height)};
    auto* owner = dynamic_cast<Win32Window*>(options.owner);
    if (options.decorated && options.dialog) {
        // A dialog box's frame: a caption with the close box alone.
        style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
        exStyle_ = WS_EX_DLGMODALFRAME;
    } else if (options.decorated) {
        style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        if (options.resizable)
            style_ |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    } else {
        // The system menu and minimise box serve the taskbar button's menu
        // and its minimise; without a caption neither shows on the window.
        style_ = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
    }
    if (owner == nullptr)
        exStyle_ |= options.taskbarEntry ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
    pixelsPerInch_ = platform_.pixelsPerInch();
    RECT outer{0, 0, size_.width, size_.height};
    adjustForFrame(outer);
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    if (options.decorated && options.outerSize) {
        // The frame is known now: the client area takes what the outer size
        // leaves, and WM_SIZE tells the client.
        width = options.outerSize->width;
        height = options.outerSize->height;
    }
    cursor_ = LoadCursorW(nullptr, IDC_ARROW);
    const Size asked = size_;
    window_ = CreateWindowExW(
        exStyle_, platform_.windowClass(options.className), wide(options.title).c_str(), style_,
        options.position.x, options.position.y, width, height,
        owner != nullptr ? owner->handle() : nullptr, nullptr, platform_.instance(), this);
    if (window_ == nullptr) {
        throw std::runtime_error("cannot create the window \"" + options.title +
                                 "\" (system error " + std::to_string(GetLastError()) + ")");
    }
    RECT clientArea{};
    GetClientRect(window_, &clientArea);
    size_ = {std::max(1, int(clientArea.right)), std::max(1, int(clientArea.bottom))};
    RECT frame{};
    GetWindowRect(window_, &frame);
    normalPosition_ = {frame.left, frame.top};
    makeBackBuffer();
    setIcons(platform_.applicationIcon());
    platform_.addWindow(this);
    ready_ = true;
    if (const int own = windowPixelsPerInch(window_); own != 0 && own != pixelsPerInch_)
        PostMessageW(window_, MonitorDensityMessage, WPARAM(own), 0);
    // The WM_SIZE of CreateWindowEx came before the client could hear it,
    // and the first showing's brings the same size again: a frame that takes
    // another share of the outer size than the client expected (a system
    // theme's, a higher density's) would go unnoticed, and its scroll bars
    // with it.
    if (size_ != asked)
        client_.resized(size_);
}

Win32Window::~Win32Window() {
    *alive_ = false;
    platform_.removeWindow(this);
    if (accessible_ != nullptr) {
        accessible_->detach(); // readers may hold it on
        accessible_->Release();
        accessible_ = nullptr;
    }
    if (window_ != nullptr) {
        // Nothing the destruction sends may reach this object any more.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    freeBackBuffer();
    if (ownIcon_)
        DestroyIcon(ownIcon_);
}

void Win32Window::makeBackBuffer() {
    freeBackBuffer();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size_.width;
    info.bmiHeader.biHeight = -size_.height; // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB; // 0x00RRGGBB per pixel, as Colour
    void* bits = nullptr;
    bufferDc_ = CreateCompatibleDC(nullptr);
    buffer_ = CreateDIBSection(bufferDc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bufferDc_ == nullptr || buffer_ == nullptr) {
        freeBackBuffer();
        return; // nothing is drawn until a later size gets a buffer
    }
    bufferDefault_ = SelectObject(bufferDc_, buffer_);
    bits_ = static_cast<std::uint32_t*>(bits);
    bufferSize_ = size_;
    std::fill(bits_, bits_ + std::size_t(size_.width) * std::size_t(size_.height), 0u);
}

void Win32Window::freeBackBuffer() {
    if (bufferDc_ != nullptr && bufferDefault_ != nullptr)
        SelectObject(bufferDc_, bufferDefault_);
    if (buffer_ != nullptr)
        DeleteObject(buffer_);
    if (bufferDc_ != nullptr)
        DeleteDC(bufferDc_);
    bufferDc_ = nullptr;
    buffer_ = nullptr;
    bufferDefault_ = nullptr;
    bits_ = nullptr;
    bufferSize_ = {};
}

void Win32Window::setTitle(std::string_view title) {
    SetWindowTextW(window_, wide(title).c_str());
}

void Win32Window::setIcons(HICON icon) {
    if (icon == nullptr || window_ == nullptr)
        return;
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void Win32Window::setIcon(const ImageView& icon) {
    HICON made = makeIcon(icon);
    if (made == nullptr)
        return;
    setIcons(made);
    if (ownIcon_)
        DestroyIcon(ownIcon_); // no longer the window's, now that it has the new one
    ownIcon_ = made;
}

void Win32Window::show() {
    if (visible_) {
        if (IsIconic(window_))
            ShowWindow(window_, SW_RESTORE);
        return;
    }
    visible_ = true;
    applyModalFrame();
    if (IsZoomed(window_)) {
        // Hidden maximised: shown at its normal place first, then maximised,
        // so that a window manager that carries out the maximising (Wine's)
        // knows the place to restore it to; a window mapped maximised has
        // none, and would come back where the window manager chooses.
        ShowWindow(window_, SW_SHOWNORMAL);
        ShowWindow(window_, SW_MAXIMIZE);
        return;
    }
    ShowWindow(window_, SW_SHOW);
}

// A window shown as a modal dialog has the dialog box's modal frame, as the
// system's own dialogs do.  Wine tells the window manager such an owned
// window is a dialog, which it activates when it maps it; a sizeable owned
// window it calls a normal one without a taskbar entry, which openbox maps
// without the activation, leaving the keyboard and the window manager's
// Alt+F4 with the disabled owner.
void Win32Window::applyModalFrame() {
    const DWORD wanted = currentExStyle();
    if (DWORD(GetWindowLongPtrW(window_, GWL_EXSTYLE)) == wanted)
        return;
    SetWindowLongPtrW(window_, GWL_EXSTYLE, LONG_PTR(wanted));
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

DWORD Win32Window::currentExStyle() const {
    return modal_ ? exStyle_ | WS_EX_DLGMODALFRAME : exStyle_;
}

void Win32Window::hide() {
    if (!visible_)
        return;
    visible_ = false;
    if (captured_) {
        captured_ = false;
        ReleaseCapture();
    }
    ShowWindow(window_, SW_HIDE);
}

void Win32Window::minimize() {
    ShowWindow(window_, SW_MINIMIZE);
}

void Win32Window::raise() {
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32Window::activate() {
    if (visible_)
        SetForegroundWindow(window_);
}

void Win32Window::setEnabled(bool enabled) {
    enabled_ = enabled;
    EnableWindow(window_, enabled ? TRUE : FALSE);
}

void Win32Window::setPosition(Point screenPosition) {
    SetWindowPos(window_, nullptr, screenPosition.x, screenPosition.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Point Win32Window::position() const {
    if (window_ == nullptr || IsIconic(window_))
        return normalPosition_; // a minimised window stands nowhere on the screen
    RECT frame{};
    GetWindowRect(window_, &frame);
    return {frame.left, frame.top};
}

// The window's monitor asks for another density.  The window takes the
// top-left the system suggests for it; its size is the client's to give, as
// it fits itself to the new density by the rules it followed at start-up
// (the frameless die window by a whole factor, which the system's linear
// suggestion would miss), and its frame is the one the system draws there.
void Win32Window::densityChanged(int pixelsPerInch, const RECT* suggested) {
    // Before the constructor has finished, the constructor itself compares
    // the window's density with the one it was made for.
    if (!ready_ || pixelsPerInch <= 0 || pixelsPerInch == pixelsPerInch_)
        return;
    pixelsPerInch_ = pixelsPerInch;
    if (suggested != nullptr)
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    client_.densityChanged(pixelsPerInch);
}

// The outer rectangle around a client area at the window's density:
// AdjustWindowRectExForDpi where user32 has it (Windows 10 from 1607),
// whose frames grow with the density of their monitor; else the frame of
// the system's one density.
void Win32Window::adjustForFrame(RECT& outer) const {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const AdjustForDpi adjust = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    const DWORD exStyle = currentExStyle();
    if (adjust == nullptr || adjust(&outer, style_, FALSE, exStyle, UINT(pixelsPerInch_)) == 0)
        AdjustWindowRectEx(&outer, style_, FALSE, exStyle);
}

void Win32Window::setClientSize(Size size) {
    const Size asked{std::max(1, size.width), std::max(1, size.height)};
    RECT outer{0, 0, asked.width, asked.height};
    adjustForFrame(outer);
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A system that draws every frame at one density (Wine) leaves another
    // client area than the frame computed for the window's density: the
    // outer size takes the difference once.
    RECT client{};
    if (IsIconic(window_) || IsZoomed(window_) || !GetClientRect(window_, &client))
        return;
    const int wider = asked.width - int(client.right), taller = asked.height - int(client.bottom);
    if (wider != 0 || taller != 0)
        SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + wider,
                     outer.bottom - outer.top + taller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The system draws the frame itself, so it is always known: the window's
// own, or while it is minimised what its style gives.
std::optional<Edges> Win32Window::frameExtents() const {
    if (window_ != nullptr && !IsIconic(window_)) {
        RECT frame{}, client{};
        GetWindowRect(window_, &frame);
        GetClientRect(window_, &client);
        POINT origin{0, 0};
        ClientToScreen(window_, &origin);
        return Edges{origin.x - frame.left, origin.y - frame.top,
                     frame.right - (origin.x + client.right),
                     frame.bottom - (origin.y + client.bottom)};
    }
    RECT outer{0, 0, 0, 0};
    adjustForFrame(outer);
    return Edges{-outer.left, -outer.top, outer.right, outer.bottom};
}

void Win32Window::setShape(std::optional<std::span<const Rect>> banded) {
    if (banded)
        shape_.emplace(banded->begin(), banded->end());
    else
        shape_.reset();
    applyShape();
}

// The region is in window coordinates, the shape in client ones.
void Win32Window::applyShape() {
    if (!shape_) {
        SetWindowRgn(window_, nullptr, TRUE);
        return;
    }
    const Edges frame = frameExtents().value_or(Edges{});
    std::vector<RECT> rectangles;
    rectangles.reserve(shape_->size());
    Rect bounds;
    for (const Rect& r : *shape_) {
        if (r.empty())
            continue;
        rectangles.push_back(
            {r.left + frame.left, r.top + frame.top, r.right + frame.left, r.bottom + frame.top});
        bounds = bounds.united(r);
    }
    const DWORD rectBytes = DWORD(rectangles.size() * sizeof(RECT));
    std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + rectBytes);
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = DWORD(rectangles.size());
    header->nRgnSize = rectBytes;
    header->rcBound = {bounds.left + frame.left, bounds.top + frame.top, bounds.right + frame.left,
                       bounds.bottom + frame.top};
    if (rectBytes > 0) {
        std::copy_n(reinterpret_cast<const std::uint8_t*>(rectangles.data()), rectBytes,
                    data.data() + sizeof(RGNDATAHEADER));
    }
    HRGN region =
        ExtCreateRegion(nullptr, DWORD(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
    if (region == nullptr)
        return; // the window stays a rectangle
    if (!SetWindowRgn(window_, region, TRUE))
        DeleteObject(region); // the system owns it only once it is set
}

void Win32Window::beginMove(Button, Point) {
    // The system's move loop takes the mouse itself; it follows the left
    // button, whichever pressed here.
    captured_ = false;
    ReleaseCapture();
    SendMessageW(window_, WM_SYSCOMMAND, MoveByCaption, 0);
    // The loop has run to the release: this window may be gone by now, so
    // nothing of it is touched here.
}

void Win32Window::setCursor(Cursor cursor) {
    cursor_ = LoadCursorW(nullptr, cursor == Cursor::Hand ? IDC_HAND : IDC_ARROW);
    POINT at{};
    if (captured_ || (GetCursorPos(&at) && WindowFromPoint(at) == window_))
        SetCursor(cursor_);
}

void Win32Window::invalidate(const Rect& area) {
    const Rect r = area.intersection({0, 0, size_.width, size_.height});
    if (r.empty())
        return;
    const RECT native = toRECT(r);
    InvalidateRect(window_, &native, FALSE);
}

void Win32Window::captureMouse() {
    SetCapture(window_);
    captured_ = GetCapture() == window_;
    if (!captured_)
        PostMessageW(window_, CaptureRefusedMessage, 0, 0);
}

void Win32Window::releaseMouse() {
    if (captured_) {
        captured_ = false; // before WM_CAPTURECHANGED comes
        if (GetCapture() == window_)
            ReleaseCapture();
    }
}

void Win32Window::accessibleChanged(AccessibleChange change, std::size_t index) {
    if (accessible_ == nullptr)
        return; // no reader has asked for the window
    switch (change) {
    case AccessibleChange::Name:
        accessible_->nameChanged(index);
        return;
    case AccessibleChange::Focus:
        accessible_->focusMoved(index);
        return;
    case AccessibleChange::Elements:
        accessible_->elementsChanged();
        return;
    }
}

// WM_GETOBJECT: the client area's object for OBJID_CLIENT, made at the first
// asking; the rest (the frame, UI Automation's own root) is the system's.
LRESULT Win32Window::accessibleObject(WPARAM wParam, LPARAM lParam) {
    if (DWORD(lParam) != DWORD(OBJID_CLIENT))
        return DefWindowProcW(window_, WM_GETOBJECT, wParam, lParam);
    if (accessible_ == nullptr) {
        if (!WindowAccessible::available())
            return DefWindowProcW(window_, WM_GETOBJECT, wParam, lParam);
        accessible_ = new WindowAccessible(*this);
    }
    // A failure comes back as a negative HRESULT, which the asker reads so.
    return accessible_->handOut(wParam);
}

void Win32Window::paint() {
    HWND hwnd = window_;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    const Rect area =
        Rect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom}.intersection(
            {0, 0, bufferSize_.width, bufferSize_.height});
    if (!area.empty() && bits_ != nullptr) {
        auto alive = alive_;
        {
            Win32Surface surface(platform_, bufferDc_, bits_, bufferSize_, area);
            client_.paint(surface, area);
            if (!*alive)
                surface.abandon();
        }
        if (!*alive) {
            EndPaint(hwnd, &ps);
            return;
        }
        GdiFlush();
        BitBlt(dc, area.left, area.top, area.width(), area.height(), bufferDc_, area.left, area.top,
               SRCCOPY);
    }
    EndPaint(hwnd, &ps);
}

void Win32Window::mouseButton(Button button, bool press, bool twice, LPARAM lParam, WPARAM wParam) {
    const Point at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    Modifiers modifiers = 0;
    if (wParam & MK_SHIFT)
        modifiers |= Shift;
    if (wParam & MK_CONTROL)
        modifiers |= Control;
    if (GetKeyState(VK_MENU) < 0)
        modifiers |= Alt;
    if (press) {
        client_.mouseDown(button, at, modifiers, twice);
    } else {
        client_.mouseUp(button, at, modifiers);
    }
}

// A key press, then the character TranslateMessage made of it (Enter 13,
// Ctrl+Enter 10) as WM_CHAR, or as WM_SYSCHAR with Alt: a system character,
// the system menu's, which the client is told of and which goes on to the
// system.  A key the client used up types nothing: its character, already
// posted, is taken off the queue.  Returns false when the client's handler
// destroyed the window.
bool Win32Window::key(UINT message, WPARAM wParam, LPARAM) {
    const Key key = keyOf(wParam);
    const Modifiers modifiers = heldModifiers();
    auto alive = alive_;
    if (message == WM_KEYUP || message == WM_SYSKEYUP) {
        client_.keyUp(key, modifiers);
        return *alive;
    }
    const bool usedUp = client_.keyDown(key, modifiers);
    if (!*alive)
        return false;
    if (usedUp) {
        MSG next{};
        while (PeekMessageW(&next, window_, WM_CHAR, WM_CHAR, PM_REMOVE | PM_NOYIELD) ||
               PeekMessageW(&next, window_, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE | PM_NOYIELD)) {
        }
    }
    return true;
}

// One UTF-16 unit of WM_CHAR or WM_SYSCHAR; a high surrogate waits for its
// low one.  Returns false when the client's handler destroyed the window.
bool Win32Window::character(WPARAM unit, bool system) {
    const char32_t code = char32_t(unit & 0xffff);
    if (code >= 0xD800 && code < 0xDC00) {
        highSurrogate_ = code;
        return true;
    }
    char32_t typed = code;
    if (code >= 0xDC00 && code < 0xE000) {
        if (highSurrogate_ == 0)
            return true;
        typed = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (code - 0xDC00);
    }
    highSurrogate_ = 0;
    auto alive = alive_;
    client_.typed(typed, system);
    return *alive;
}

void Win32Window::sized(WPARAM kind, LPARAM lParam) {
    const WindowState state = kind == SIZE_MINIMIZED   ? WindowState::Minimized
                              : kind == SIZE_MAXIMIZED ? WindowState::Maximized
                                                       : WindowState::Normal;
    auto alive = alive_;
    if (kind != SIZE_MINIMIZED) {
        const Size size{LOWORD(lParam), HIWORD(lParam)};
        if (size != size_ && size.width > 0 && size.height > 0) {
            size_ = size;
            makeBackBuffer();
            InvalidateRect(window_, nullptr, FALSE);
            client_.resized(size_);
            if (!*alive)
                return;
        }
    }
    if (state != state_) {
        state_ = state;
        client_.stateChanged(state);
    }
}

LRESULT Win32Window::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window_ == nullptr)
        window_ = hwnd; // messages of CreateWindowEx come before it returns
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_ERASEBKGND)
        return 1; // the back buffer covers the client area
    if (message == WM_DPICHANGED) {
        densityChanged(int(LOWORD(wParam)), reinterpret_cast<const RECT*>(lParam));
        return 0;
    }
    if (message == MonitorDensityMessage) {
        densityChanged(int(wParam), nullptr);
        return 0;
    }
    if (!ready_)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_MOUSEMOVE:
        client_.mouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, heldModifiers());
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        mouseButton(Button::Left, true, message == WM_LBUTTONDBLCLK, lParam, wParam);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        mouseButton(Button::Right, true, message == WM_RBUTTONDBLCLK, lParam, wParam);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        mouseButton(Button::Middle, true, message == WM_MBUTTONDBLCLK, lParam, wParam);
        return 0;
    case WM_LBUTTONUP:
        mouseButton(Button::Left, false, false, lParam, wParam);
        return 0;
    case WM_RBUTTONUP:
        mouseButton(Button::Right, false, false, lParam, wParam);
        return 0;
    case WM_MBUTTONUP:
        mouseButton(Button::Middle, false, false, lParam, wParam);
        return 0;
    case WM_MOUSEWHEEL: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; // on the screen
        ScreenToClient(hwnd, &at);
        wheelDelta_ += GET_WHEEL_DELTA_WPARAM(wParam);
        const int clicks = wheelDelta_ / WHEEL_DELTA;
        wheelDelta_ -= clicks * WHEEL_DELTA;
        if (clicks != 0)
            client_.wheel(clicks, {at.x, at.y}, heldModifiers());
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        key(message, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Alt+F4 and the menu keys stay the system's.
        if (!key(message, wParam, lParam))
            return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CHAR:
        character(wParam, false);
        return 0;
    case WM_SYSCHAR:
        // Told, then the system's: Alt with a key opens or beeps its menu.
        if (!character(wParam, true))
            return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ACTIVATE: {
        auto alive = alive_;
        client_.activated(LOWORD(wParam) != WA_INACTIVE);
        if (!*alive)
            return 0;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_SYSCOMMAND:
        // A close is a command, not input: it reaches a disabled window too
        // (the taskbar's close while a modal dialog is up), which the
        // system's own handling would drop, and the client decides.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            client_.closeRequested();
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CLOSE:
        client_.closeRequested();
        return 0;
    case WM_SIZE:
        sized(wParam, lParam);
        return 0;
    case WM_MOVE:
        if (!IsIconic(hwnd)) {
            const Point at = position();
            if (at != normalPosition_) {
                normalPosition_ = at;
                client_.moved(at);
            }
        }
        return 0;
    case WM_GETOBJECT:
        return accessibleObject(wParam, lParam);
    case AccessibleActionMessage:
        client_.accessibleAction(std::size_t(wParam));
        return 0;
    case WM_SETFOCUS:
        // The system tells readers of the window's focus; where it is
        // inside is the client's.
        if (accessible_ != nullptr) {
            const AccessibleWindow described = client_.describe();
            for (std::size_t i = 0; i < described.elements.size(); ++i)
                if (described.elements[i].focused)
                    accessible_->focusMoved(i);
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CAPTURECHANGED:
        if (captured_ && reinterpret_cast<HWND>(lParam) != hwnd) {
            captured_ = false;
            client_.captureLost();
        }
        return 0;
    case CaptureRefusedMessage:
        if (!captured_)
            client_.captureLost();
        return 0;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(lParam) == HTCLIENT) {
            SetCursor(cursor_);
            return TRUE;
        }
        if (!enabled_ && LOWORD(lParam) == LOWORD(HTERROR) &&
            (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN ||
             HIWORD(lParam) == WM_MBUTTONDOWN)) {
            auto alive = alive_;
            client_.pressedWhileDisabled();
            if (!*alive)
                return TRUE;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace platform::win32
