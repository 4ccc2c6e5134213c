// TLabel: one line of text drawn straight into its form.
//
// The label is opaque: it fills its rectangle with its form's colour and
// draws its caption from its upper-left pixel in its font's colour.  With
// AutoSize (the default) it takes the size the platform measures for the
// text as shown, each time the caption, the font or AutoSize changes and
// once its layout has loaded; while its form is not on the screen the
// measure waits until the size is read or the form is shown, so that a
// window nobody has seen yet opens no font.  With ShowAccelChar (the default) an '&' marks
// the next character as the accelerator: the '&' is not drawn and the
// character is underlined; "&&" shows one '&'.  A disabled label draws its
// text embossed.  Clicks come by the picture controls' rules (Routing.h).
#pragma once

#include "forms/Controls.h"

namespace forms {

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* Owner);
    std::string_view ClassName() const override { return "TLabel"; }

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    bool showAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool show);

    Property<TLabel, bool, &TLabel::autoSize, &TLabel::setAutoSize> AutoSize{this};
    Property<TLabel, bool, &TLabel::showAccelChar, &TLabel::setShowAccelChar> ShowAccelChar{this};

protected:
    // Without ShowAccelChar an '&' is text like any other.
    std::string shownCaption() const override;
    void paint(platform::Surface& surface) override;
    void textChanged() override;
    void fontChanged() override;
    void loaded() override;
    void settleBounds() override;

private:
    // The caption as shown, and the byte range of the underlined character
    // within it (empty when there is none).
    struct Shown {
        std::string text;
        std::size_t accel = 0;
        std::size_t accelLength = 0;
    };
    Shown shown() const;
    void adjustBounds();
    void drawText(platform::Surface& surface, const Shown& text, platform::Point at, TColor colour);

    bool autoSize_ = true;
    bool showAccelChar_ = true;
};

} // namespace forms
