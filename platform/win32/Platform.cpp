// The Windows backend's platform object: the window class, the hidden
// message-only window, the application's title and icon, the clock, the
// native error box, and small helpers the other files share.
//
// Each window is of the class its options name (the form layer names them
// after the forms' classes, as scripts that find a program's window by its
// class expect), or of the backend's own class; each class is registered on
// first use, with CS_DBLCLKS so that the system itself reports the second
// press of a quick double click.  The
// taskbar entry is the die window's own (an unowned top-level window): its
// title and its icon, which the class takes from the executable's MAINICON
// and the window from WM_SETICON.  Owned windows have none.
#include "platform/win32/Internal.h"
#include "platform/win32/Win32.h"

#include <objbase.h>
#include <stdexcept>

namespace platform::win32 {

namespace {

constexpr wchar_t DefaultClassName[] = L"TumbaloWindow";
constexpr wchar_t MessageClassName[] = L"TumbaloMessages";

Win32Platform& platformOf(Win32Window& window) {
    return window.platform();
}
Win32Platform& platformOf(Win32Platform& platform) {
    return platform;
}

// A window's procedure: the object it was made for, kept in its user data
// from WM_NCCREATE on, handles its messages; before that the system's
// default handling does.  An error the handling lets escape must not cross
// the system's frames: it is kept for handleEvent() (Loop.cpp).  The
// platform is taken first, since the handling may destroy the window.
template <class Owner, LRESULT (Owner::*handle)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK procedureOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (owner == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    Win32Platform& platform = platformOf(*owner);
    try {
        return (owner->*handle)(hwnd, message, wParam, lParam);
    } catch (...) {
        platform.keepEscaped(std::current_exception());
        return 0;
    }
}

constexpr WNDPROC windowProcedure = procedureOf<Win32Window, &Win32Window::procedure>;
constexpr WNDPROC messageProcedure =
    procedureOf<Win32Platform, &Win32Platform::messageWindowProcedure>;

std::string systemError(const std::string& what) {
    return what + " (system error " + std::to_string(GetLastError()) + ")";
}

// A class of the program's windows: their procedure, the executable's icon,
// no cursor (each window sets its own on WM_SETCURSOR) and no background
// (the back buffer covers the client area).  One left by a platform made
// before in this process serves as it is.
bool registerWindowClass(HINSTANCE instance, HICON icon, const wchar_t* name) {
    WNDCLASSEXW windows{};
    windows.cbSize = sizeof windows;
    windows.style = CS_DBLCLKS;
    windows.lpfnWndProc = windowProcedure;
    windows.hInstance = instance;
    windows.hIcon = icon;
    windows.lpszClassName = name;
    return RegisterClassExW(&windows) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The density of the primary monitor as the system gives it to a program
// that draws per monitor: GetDpiForMonitor where shcore.dll has it (Windows
// 8.1 on), else the screen's LOGPIXELSX.
int startupPixelsPerInch() {
    const POINT origin{0, 0};
    HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
        auto get = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0, y = 0;
        const bool got = get != nullptr && get(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y) == S_OK;
        FreeLibrary(shcore);
        if (got && x >= 24 && x <= 960)
            return int(x);
    }
    HDC screen = GetDC(nullptr);
    const int ppi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return ppi >= 24 && ppi <= 960 ? ppi : 96;
}

} // namespace

Win32Platform::Win32Platform() {
    instance_ = GetModuleHandleW(nullptr);
    // The shell's "open" may hand a target to a COM handler.
    comInitialised_ =
        SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    resourceIcon_ = static_cast<HICON>(
        LoadImageW(instance_, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));

    if (!registerWindowClass(instance_, resourceIcon_, DefaultClassName))
        throw std::runtime_error(systemError("cannot register the window class"));

    WNDCLASSEXW messages{};
    messages.cbSize = sizeof messages;
    messages.lpfnWndProc = messageProcedure;
    messages.hInstance = instance_;
    messages.lpszClassName = MessageClassName;
    messageClass_ = RegisterClassExW(&messages);
    if (messageClass_ == 0) {
        UnregisterClassW(DefaultClassName, instance_);
        throw std::runtime_error(systemError("cannot register the message window class"));
    }
    messages_ = CreateWindowExW(0, MessageClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance_, this);
    if (messages_ == nullptr) {
        UnregisterClassW(MessageClassName, instance_);
        UnregisterClassW(DefaultClassName, instance_);
        throw std::runtime_error(systemError("cannot create the message window"));
    }
    measuringDc_ = CreateCompatibleDC(nullptr);
    pixelsPerInch_ = startupPixelsPerInch();
}

Win32Platform::~Win32Platform() {
    for (Win32Image* image : images_)
        image->platform_ = nullptr; // pictures in statics outlive us
    DestroyWindow(messages_);
    for (auto& [key, font] : fonts_)
        DeleteObject(font);
    DeleteDC(measuringDc_);
    if (applicationIcon_)
        DestroyIcon(applicationIcon_);
    UnregisterClassW(MessageClassName, instance_);
    UnregisterClassW(DefaultClassName, instance_);
    for (const std::wstring& name : windowClasses_)
        UnregisterClassW(name.c_str(), instance_);
    if (comInitialised_)
        CoUninitialize();
}

const wchar_t* Win32Platform::windowClass(std::string_view name) {
    if (name.empty())
        return DefaultClassName;
    std::wstring wanted = wide(name);
    auto known = windowClasses_.find(wanted);
    if (known == windowClasses_.end()) {
        if (!registerWindowClass(instance_, resourceIcon_, wanted.c_str()))
            throw std::runtime_error(
                systemError("cannot register the window class \"" + std::string(name) + "\""));
        known = windowClasses_.insert(std::move(wanted)).first;
    }
    return known->c_str();
}

void Win32Platform::setApplication(std::string_view title, const ImageView& icon) {
    applicationTitle_ = wide(title);
    HICON made = makeIcon(icon);
    if (applicationIcon_)
        DestroyIcon(applicationIcon_);
    applicationIcon_ = made;
}

std::unique_ptr<platform::Window> Win32Platform::createWindow(const WindowOptions& options,
                                                              WindowClient& client) {
    return std::make_unique<Win32Window>(*this, options, client);
}

void Win32Platform::addWindow(Win32Window* window) {
    windows_.push_back(window);
}

void Win32Platform::removeWindow(Win32Window* window) {
    std::erase(windows_, window);
}

// The system's own box: modal to its owner, or to every window of the
// thread when there is none, so the application takes no input meanwhile.
bool Win32Platform::showErrorBox(std::string_view title, std::string_view text,
                                 platform::Window* owner) {
    auto* ownerWindow = dynamic_cast<Win32Window*>(owner);
    HWND hwnd = ownerWindow != nullptr ? ownerWindow->handle() : nullptr;
    UINT flags = MB_OK | MB_ICONERROR | (hwnd == nullptr ? MB_TASKMODAL : 0);
    // 0: the system could not show it (out of memory); the layer's own box
    // is the caller's second try.
    return MessageBoxW(hwnd, wide(text).c_str(), wide(title).c_str(), flags) != 0;
}

std::wstring wide(std::string_view text) {
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(std::max(0, length)), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), length);
    return out;
}

HICON makeIcon(const ImageView& picture) {
    if (picture.width <= 0 || picture.height <= 0 || picture.pixels == nullptr)
        return nullptr;
    const int w = picture.width, h = picture.height;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = w;
    header.bV5Height = -h; // top-down
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00ff0000;
    header.bV5GreenMask = 0x0000ff00;
    header.bV5BlueMask = 0x000000ff;
    header.bV5AlphaMask = 0xff000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr)
        return nullptr;
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int i = 0; i < w * h; ++i) {
        const std::uint32_t p = picture.pixels[i];
        out[i] = (p >> 24) == 0 ? 0 : (p | 0xff000000u);
    }
    // The AND mask, for systems that draw icons without alpha: set where
    // the picture is transparent.  Rows are padded to 16 bits.
    const std::size_t rowBytes = std::size_t((w + 15) / 16 * 2);
    std::vector<std::uint8_t> andBits(rowBytes * std::size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if ((picture.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] >> 24) == 0) {
                andBits[std::size_t(y) * rowBytes + std::size_t(x) / 8] |=
                    std::uint8_t(0x80u >> (x % 8));
            }
        }
    }
    HBITMAP mask = CreateBitmap(w, h, 1, 1, andBits.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
}

std::unique_ptr<platform::Platform> createPlatform() {
    return std::make_unique<Win32Platform>();
}

void showStartFailure(std::string_view title, std::string_view message) {
    MessageBoxW(nullptr, wide(message).c_str(), wide(title).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

} // namespace platform::win32
