/*
 * Makes a picture act as its form's frame, outline and drag handle.
 */
#include "forms/CoolForm.h"

#include "forms/Form.h"
#include "forms/Region.h"

namespace forms {

void TCoolForm::setBounds(int, int, int width, int height) {
    TImage::setBounds(0, 0, width, height);
}

void TCoolForm::applyMask2(std::span<const std::uint8_t> stored) {
    // Decoding comes first, so cut-short data throws even without a parent.
    std::optional<std::vector<platform::Rect>> shape = decodeMask(stored);
    if (parent() != nullptr)
        parent()->setShape(std::move(shape));
}

void TCoolForm::mouseDown(TMouseButton button, TShiftState, int x, int y) {
    if (button != mbLeft || parent() == nullptr)
        return;
    parent()->ReleaseCapture();
    // The press point is control-relative; adding left and top makes it form-relative.
    parent()->beginMove({left() + x, top() + y});
}

void TCoolForm::placed() {
    parent()->BorderStyle = bsNone;
}

} // namespace forms
