// The Windows backend's own classes, shared by the files of platform/win32/
// and seen by nobody else (Win32.h is the public face).
//
// Win32Platform owns what is per process: the window classes, a hidden
// message-only window that carries the one system timer, the fonts, the
// timers and the list of windows.  Win32Window is one top-level window with
// its back buffer, a 32-bit DIB section; Win32Surface draws into that buffer
// while the window's client paints.  Where to start reading: Loop.cpp
// (handleEvent and the timers), then Window.cpp (what each message does to a
// window); Accessible.cpp is what a screen reader reads of one.
#pragma once

#include "platform/Platform.h"
#include "platform/TimerQueue.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>
#include <windows.h>

namespace platform::win32 {

using Clock = TimerQueue::Clock;

class Win32Platform;
class Win32Window;
class WindowAccessible;

// A picture's pixels, kept in the process: surfaces write them straight into
// a window's DIB back buffer.
class Win32Image final : public platform::Image {
public:
    Win32Image(Win32Platform& platform, const ImageView& pixels, std::optional<Colour> key);
    ~Win32Image() override;

    Size size() const override { return size_; }
    const platform::Platform* owner() const override;

    // Whether drawing puts the pixel there.
    bool drawn(std::uint32_t pixel) const {
        return (pixel >> 24) != 0 && !(key_ && (pixel & 0xffffff) == *key_);
    }
    const std::uint32_t* row(int y) const {
        return pixels_.data() + std::size_t(y) * std::size_t(size_.width);
    }

private:
    friend class Win32Platform;
    Win32Platform* platform_;
    Size size_;
    std::vector<std::uint32_t> pixels_;
    std::optional<Colour> key_;
};

class Win32Platform final : public platform::Platform {
    friend class Win32Image;

public:
    Win32Platform();
    ~Win32Platform() override;

    void setApplication(std::string_view title, const ImageView& icon) override;
    std::unique_ptr<platform::Window> createWindow(const WindowOptions& options,
                                                   WindowClient& client) override;
    std::unique_ptr<platform::Image> createImage(const ImageView& pixels,
                                                 std::optional<Colour> key) override;
    bool handleEvent() override;
    void postQuit() override;
    TimerId startTimer(int milliseconds, TimerClient& client) override;
    void stopTimer(TimerId id) override;
    Size textExtent(std::string_view text, const Font& font) const override;
    void openTarget(std::string_view target, platform::Window* owner) override;
    std::vector<Rect> monitors() const override;
    std::vector<Rect> workAreas() const override;
    int pixelsPerInch() const override { return pixelsPerInch_; }
    bool showErrorBox(std::string_view title, std::string_view text,
                      platform::Window* owner) override;

    // For windows and surfaces.
    HINSTANCE instance() const { return instance_; }
    // The window class of that name, registered on first use; the
    // backend's own for none.
    const wchar_t* windowClass(std::string_view name);
    HFONT font(const Font& font) const;
    HICON applicationIcon() const { return applicationIcon_; }
    const std::wstring& applicationTitle() const { return applicationTitle_; }
    void addWindow(Win32Window* window);
    void removeWindow(Win32Window* window);

    // The hidden window's procedure: the one system timer and the wake-up.
    LRESULT messageWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // An error that a client let escape inside a window procedure, kept
    // until the call goes back through handleEvent() (Loop.cpp).
    void keepEscaped(std::exception_ptr error);

private:
    void armTimer();
    void tickOneDue();

    HINSTANCE instance_ = nullptr;
    std::set<std::wstring> windowClasses_; // registered by name
    ATOM messageClass_ = 0;
    HWND messages_ = nullptr;
    HICON applicationIcon_ = nullptr; // made from setApplication's picture
    HICON resourceIcon_ = nullptr;    // MAINICON, when the executable has one
    std::wstring applicationTitle_;
    int pixelsPerInch_ = 96;
    bool comInitialised_ = false;

    std::vector<Win32Window*> windows_;
    std::vector<Win32Image*> images_; // told when the platform ends
    TimerQueue timers_;
    bool systemTimerSet_ = false;
    bool quitPosted_ = false;
    std::exception_ptr escaped_;

    HDC measuringDc_ = nullptr;
    mutable std::map<std::tuple<std::string, int, bool, bool, bool, bool>, HFONT> fonts_;
};

class Win32Window final : public platform::Window {
public:
    Win32Window(Win32Platform& platform, const WindowOptions& options, WindowClient& client);
    ~Win32Window() override;

    void setTitle(std::string_view title) override;
    void setIcon(const ImageView& icon) override;
    void show() override;
    void hide() override;
    bool visible() const override { return visible_; }
    void minimize() override;
    WindowState state() const override { return state_; }
    void raise() override;
    void activate() override;
    void setEnabled(bool enabled) override;
    void setModal(bool modal) override { modal_ = modal; }
    void setPosition(Point screenPosition) override;
    Point position() const override;
    void setClientSize(Size size) override;
    Size clientSize() const override { return size_; }
    std::optional<Edges> frameExtents() const override;
    void setShape(std::optional<std::span<const Rect>> banded) override;
    void beginMove(Button button, Point at) override;
    void setCursor(Cursor cursor) override;
    void invalidate(const Rect& area) override;
    void captureMouse() override;
    void releaseMouse() override;
    void accessibleChanged(AccessibleChange change, std::size_t index) override;

    HWND handle() const { return window_; }
    // What the client tells a reader now.
    AccessibleWindow accessibleDescription() const { return client_.describe(); }
    Win32Platform& platform() const { return platform_; }
    LRESULT procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void makeBackBuffer();
    void freeBackBuffer();
    void paint();
    void mouseButton(Button button, bool press, bool twice, LPARAM lParam, WPARAM wParam);
    bool key(UINT message, WPARAM wParam, LPARAM lParam);
    bool character(WPARAM unit, bool system);
    void sized(WPARAM kind, LPARAM lParam);
    void applyShape();
    void setIcons(HICON icon);
    void densityChanged(int pixelsPerInch, const RECT* suggested);
    void adjustForFrame(RECT& outer) const;
    LRESULT accessibleObject(WPARAM wParam, LPARAM lParam);
    void applyModalFrame();
    DWORD currentExStyle() const; // with the modal frame while shown as a modal dialog

    Win32Platform& platform_;
    WindowClient& client_;
    HWND window_ = nullptr;
    DWORD style_ = 0;
    DWORD exStyle_ = 0;
    // Set to false when the window dies, so that a message handler can tell
    // whether a client callback destroyed the window it was called for.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    Size size_;
    bool visible_ = false;
    bool enabled_ = true;
    bool modal_ = false;
    WindowState state_ = WindowState::Normal;
    HCURSOR cursor_ = nullptr;
    HICON ownIcon_ = nullptr;
    std::optional<std::vector<Rect>> shape_;

    // The back buffer: a top-down 32-bit DIB section of the client's size.
    HDC bufferDc_ = nullptr;
    HBITMAP buffer_ = nullptr;
    HGDIOBJ bufferDefault_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    Size bufferSize_;

    bool captured_ = false;
    char32_t highSurrogate_ = 0; // of a character typed in two units
    int wheelDelta_ = 0;         // towards the next whole click
    Point normalPosition_;       // the last place while not minimised
    bool ready_ = false;         // the constructor has finished
    int pixelsPerInch_ = 96;     // of the window's monitor
    // Made when a reader first asks for it (WM_GETOBJECT); one reference is
    // the window's, and the object outlives it while readers hold theirs.
    WindowAccessible* accessible_ = nullptr;
};

class Win32Surface final : public platform::Surface {
public:
    Win32Surface(Win32Platform& platform, HDC dc, std::uint32_t* bits, Size size, const Rect& area);
    ~Win32Surface() override;
    // The window went while its client painted, and its buffer with it:
    // nothing is reset at the end.
    void abandon() { abandoned_ = true; }

    void setClip(const Rect& clip) override;
    void fill(const Rect& area, Colour colour) override;
    void drawImage(const platform::Image& image, Point at) override;
    void drawLine(Point from, Point to, Colour colour) override;
    void drawText(Point at, std::string_view text, const Font& font, Colour colour) override;
    void drawFocusRect(const Rect& rect) override;

private:
    void plot(int x, int y, Colour colour);

    Win32Platform& platform_;
    HDC dc_;
    std::uint32_t* bits_;
    Size size_;
    Rect area_;
    Rect clip_;
    bool abandoned_ = false;
};

// UTF-8 to the UTF-16 the wide calls take; malformed bytes become U+FFFD.
std::wstring wide(std::string_view text);
// An icon of the picture: alpha 0 transparent, everything else opaque.
HICON makeIcon(const ImageView& picture);

} // namespace platform::win32
