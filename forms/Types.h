// The small vocabulary every class of the form layer shares: enumerations,
// event types, colours and the exceptions the layer raises.
//
// Names follow the ones the program's code is written against (wsMinimized,
// mbLeft, crHandPoint, TNotifyEvent...), so handler code reads as designed.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <functional>
#include <stdexcept>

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

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char32_t& Key)>;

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
