// The small vocabulary every class of the form layer shares: enumerations,
// event types, colours and the exceptions the layer raises.
//
// Names follow the ones the program's code is written against (wsMinimized,
// mbLeft, crHandPoint, TNotifyEvent...), so handler code reads as designed.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace forms {

class TObject;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poScreenCenter };
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
enum TAlign { alNone, alClient };
enum TCursor { crDefault, crArrow, crHandPoint };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
// What a control is to a screen reader (Accessibility.h); arNone: nothing.
enum TAccessibleRole { arNone, arLabel, arPushButton, arLink };

// Bits of TShiftState: the modifier keys and mouse buttons held, and ssDouble
// on the second press of a double-click.
enum TShiftStateBit : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;

// Bits of TBorderIcons.
enum TBorderIcon : unsigned {
    biSystemMenu = 1u << 0,
    biMinimize = 1u << 1,
    biMaximize = 1u << 2,
    biHelp = 1u << 3,
};
using TBorderIcons = unsigned;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

// 0x00RRGGBB.  The system colours are fixed values here: the layer draws
// every window itself, so they only need to be the same everywhere.
using TColor = platform::Colour;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0xFF0000;
inline constexpr TColor clNavy = 0x000080;
inline constexpr TColor clBlue = 0x0000FF;
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor clBtnHighlight = 0xFFFFFF;
inline constexpr TColor clBtnShadow = 0xA0A0A0;
inline constexpr TColor clWindow = 0xFFFFFF;
inline constexpr TColor clWindowText = 0x000000;
inline constexpr TColor clWindowFrame = 0x646464;

// An event's handler: none, or a function made from any callable.  A
// handler may rebind or clear the very event it runs for, or destroy the
// object that holds the event: every call shares the function with the
// event, so the function and what it holds live until the call returns.
// That is the rule for every event of the layer; whoever fires one calls it
// in place.
template <class Signature> class Event;
template <class... Args> class Event<void(Args...)> {
public:
    using Function = std::function<void(Args...)>;

    Event() = default;
    Event(std::nullptr_t) {} // NOLINT: converts like a pointer
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Event> && std::is_invocable_v<F&, Args...>)
        Event(F&& function) { // NOLINT: converts like std::function
        if constexpr (std::is_constructible_v<bool, F&>)
            if (!static_cast<bool>(function))
                return;
        function_ = std::make_shared<const Function>(std::forward<F>(function));
    }

    explicit operator bool() const { return function_ != nullptr; }
    void operator()(Args... args) const {
        const std::shared_ptr<const Function> running = function_;
        if (!running)
            throw std::bad_function_call();
        (*running)(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<const Function> function_;
};

// `event` as it stands (a handler its layout bound, say), then `then`, each
// with the same arguments: a handler added in code without taking the
// place of one bound before.
template <class... Args, class F> Event<void(Args...)> chained(Event<void(Args...)> event, F then) {
    return [event = std::move(event), then = std::move(then)](Args... args) {
        if (event)
            event(args...);
        then(args...);
    };
}

using TNotifyEvent = Event<void(TObject* Sender)>;
using TMouseEvent =
    Event<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = Event<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyPressEvent = Event<void(TObject* Sender, char32_t& Key)>;

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// What the program carries cannot be loaded: a resource is missing or not
// what it should be, or a picture, a stored window shape or a layout is
// damaged.  Each kind has its
// own class below it (ResourceError, PictureError, MaskError, LayoutError), so
// that whoever loads may catch them all at once.
class LoadError : public Exception {
public:
    using Exception::Exception;
};

} // namespace forms
