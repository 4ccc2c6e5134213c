// TFont: a control's or a form's font as the layouts describe it.
//
// A font is a family name, a height in the library's convention (negative:
// the character height in pixels without internal leading), a set of styles,
// a colour and a character set.  The character set is kept for the layouts'
// sake only: every text of this layer is UTF-8 whatever it says.  Each change
// calls OnChange, which is how a control learns that it must measure and
// paint anew, and how it stops following its form's font (ParentFont):
// setting a part of a control's font makes the font the control's own, even
// when the value is the one it had.
#pragma once

#include "forms/Component.h"
#include "forms/Types.h"

#include <functional>
#include <string>

namespace forms {

// Bits of TFontStyles.
enum TFontStyle : unsigned {
    fsBold = 1u << 0,
    fsItalic = 1u << 1,
    fsUnderline = 1u << 2,
    fsStrikeOut = 1u << 3,
};
using TFontStyles = unsigned;

using TFontCharset = int;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset SYMBOL_CHARSET = 2;
inline constexpr TFontCharset EASTEUROPE_CHARSET = 238;

class TFont : public TObject {
public:
    TFont() = default;
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;

    std::string_view ClassName() const override { return "TFont"; }

    std::string name() const { return name_; }
    void setName(std::string name);
    int height() const { return height_; }
    void setHeight(int height);
    TFontStyles style() const { return style_; }
    void setStyle(TFontStyles style);
    TColor color() const { return color_; }
    void setColor(TColor color);
    TFontCharset charset() const { return charset_; }
    void setCharset(TFontCharset charset);

    Property<TFont, std::string, &TFont::name, &TFont::setName> Name{this};
    Property<TFont, int, &TFont::height, &TFont::setHeight> Height{this};
    Property<TFont, TFontStyles, &TFont::style, &TFont::setStyle> Style{this};
    Property<TFont, TColor, &TFont::color, &TFont::setColor> Color{this};
    Property<TFont, TFontCharset, &TFont::charset, &TFont::setCharset> Charset{this};

    // Takes every setting of `other`, with one OnChange.
    void Assign(const TFont& other);

    // What the platform draws and measures with.
    platform::Font platformFont() const;

    std::function<void()> OnChange;

private:
    void changed();

    // A new font is the dialogs' usual one.
    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    TFontCharset charset_ = DEFAULT_CHARSET;
};

} // namespace forms
