// TBevel: a sunken or raised edge that separates parts of a form.
//
// The lines lie inside the control's rectangle.  A raised bevel draws its
// lit edges in the button-highlight colour and its shaded ones in the
// button-shadow colour; a lowered one the other way round.  bsTopLine is two
// one-pixel lines across the whole width at the top (the lit one above),
// bsBottomLine the same at the bottom, bsLeftLine and bsRightLine the same
// upright; bsBox is the outline, lit at the top and left; bsFrame two nested
// outlines, an etched groove; bsSpacer draws nothing.  A bevel takes the
// mouse like any control but has no use for it.
#pragma once

#include "forms/Controls.h"

namespace forms {

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::string_view ClassName() const override { return "TBevel"; }

    TBevelShape shape() const { return shape_; }
    void setShape(TBevelShape shape);
    TBevelStyle style() const { return style_; }
    void setStyle(TBevelStyle style);

    Property<TBevel, TBevelShape, &TBevel::shape, &TBevel::setShape> Shape{this};
    Property<TBevel, TBevelStyle, &TBevel::style, &TBevel::setStyle> Style{this};

protected:
    void paint(platform::Surface& surface) override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

} // namespace forms
