/*
 * Stores font settings and reports each write, equal values included, through OnChange.
 */
#include "forms/Font.h"

namespace forms {

void TFont::setName(std::string name) {
    name_ = std::move(name);
    changed();
}

void TFont::setHeight(int height) {
    height_ = height;
    changed();
}

void TFont::setStyle(TFontStyles style) {
    style_ = style;
    changed();
}

void TFont::setColor(TColor color) {
    color_ = color;
    changed();
}

void TFont::setCharset(TFontCharset charset) {
    charset_ = charset;
    changed();
}

// Copies the fields directly, as the setters would call OnChange five times; the other font's
// OnChange stays behind.
void TFont::Assign(const TFont& other) {
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    color_ = other.color_;
    charset_ = other.charset_;
    changed();
}

platform::Font TFont::platformFont() const {
    // Style 5 (1 + 4) gives bold and underline; colour and charset are left out.
    return {name_,
            height_,
            (style_ & fsBold) != 0,
            (style_ & fsItalic) != 0,
            (style_ & fsUnderline) != 0,
            (style_ & fsStrikeOut) != 0};
}

void TFont::changed() {
    // Calling an empty std::function would throw.
    if (OnChange)
        OnChange();
}

} // namespace forms
