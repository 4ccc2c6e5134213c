// TCoolForm: the skin, a picture that shapes and frames its form.
//
// Placed on a form it makes the form frameless (bsNone) and keeps itself at
// 0, 0 whatever Left and Top say; with Align = alClient it fills the client
// area.  Its Mask2 property carries the stored window shape (Region.h) and is
// applied to the form's window when the layout sets it: a byte count of 0 or
// region data that makes no region leave the window rectangular.  A left
// press does not raise OnMouseDown: the skin gives the capture back and
// starts the window system's interactive move, so the window follows the
// pointer until the button is released.  OnDblClick and OnMouseUp are raised
// as by any picture; in a double-click OnDblClick fires before the move.
#pragma once

#include "forms/Controls.h"

#include <cstdint>
#include <span>

namespace forms {

class TCoolForm : public TImage {
public:
    using TImage::TImage;
    std::string_view ClassName() const override { return "TCoolForm"; }

    void setBounds(int left, int top, int width, int height) override;
    // Applies a stored shape to the parent form's window.  Throws MaskError
    // when the stored shape is cut short.
    void applyMask2(std::span<const std::uint8_t> stored);

protected:
    void mouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void placed() override;
};

} // namespace forms
