// Fonts: matched by fontconfig, opened and drawn by Xft, anti-aliased.
//
// A font is asked for by family, pixel size, weight and slant.  A negative
// pixelHeight is the character height without internal leading, which for
// a scalable font is its em size, fontconfig's pixel size; a positive one is
// the cell height (ascent plus descent), so the em size is scaled from the
// face's own ascent and descent.  Underline and strike-out are drawn as
// rules by the surface, placed from the face's metrics.  Fonts stay open
// for the platform's life; a program uses a handful.
#include "platform/x11/Internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace platform::x11 {

namespace {

// Families that fontconfig has no alias for, and the metric-compatible
// family to fall back to when the named one is not installed.
struct FamilyFallback {
    const char* family;
    const char* fallback;
};
constexpr FamilyFallback FamilyFallbacks[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
};

// fontconfig reports its own want of memory only by its results; a
// pattern it could not make or fill is not handed on.
void checked(bool made) {
    if (!made)
        throw NoFontError("fontconfig is short of memory, so no text can be shown");
}

// An empty family asks for whatever font fontconfig can give.
XftFont* openMatching(::Display* display, int screen, const std::string& family, double pixels,
                      bool bold, bool italic) {
    const FontLibrary& fc = fontLibrary();
    FcPattern* pattern = fc.FcPatternCreate();
    checked(pattern != nullptr);
    try {
        const auto addFamily = [&](const char* name) {
            checked(
                fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name)));
        };
        if (!family.empty())
            addFamily(family.c_str());
        for (const FamilyFallback& entry : FamilyFallbacks) {
            if (strcasecmp(entry.family, family.c_str()) == 0)
                addFamily(entry.fallback);
        }
        checked(fc.FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels));
        checked(
            fc.FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
        checked(
            fc.FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN));
        checked(fc.FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue));
    } catch (...) {
        fc.FcPatternDestroy(pattern);
        throw;
    }
    FcResult result = FcResultNoMatch;
    FcPattern* matched = fc.XftFontMatch(display, screen, pattern, &result);
    fc.FcPatternDestroy(pattern);
    if (!matched)
        return nullptr;
    XftFont* font = fc.XftFontOpenPattern(display, matched); // takes `matched`
    if (!font)
        fc.FcPatternDestroy(matched);
    return font;
}

} // namespace

OpenFont X11Platform::openFont(const Font& font) const {
    std::string family = font.family.empty() ? std::string("Liberation Sans") : font.family;
    int height = font.pixelHeight == 0 ? -11 : font.pixelHeight;
    double em = std::abs(height);
    XftFont* opened = openMatching(display_, screen_, family, em, font.bold, font.italic);
    for (const char* fallback : {"sans-serif", ""}) {
        if (!opened) {
            family = fallback;
            opened = openMatching(display_, screen_, family, em, font.bold, font.italic);
        }
    }
    if (!opened) {
        throw NoFontError("fontconfig finds no font at all, not even a fallback for \"" +
                          font.family + "\", so no text can be shown");
    }
    if (height > 0) {
        // The cell height asked for: scale the em by the face's ascent + descent.
        double cell = 0;
        if (FT_Face face = fontLibrary().XftLockFace(opened)) {
            if (FT_IS_SCALABLE(face) && face->units_per_EM > 0)
                cell = double(face->ascender - face->descender) / face->units_per_EM;
            fontLibrary().XftUnlockFace(opened);
        }
        if (cell > 0 && std::abs(height / cell - em) > 0.01) {
            fontLibrary().XftFontClose(display_, opened);
            em = height / cell;
            opened = openMatching(display_, screen_, family, em, font.bold, font.italic);
            if (!opened) {
                throw NoFontError("fontconfig finds no font at all, not even a fallback for \"" +
                                  font.family + "\", so no text can be shown");
            }
        }
    }

    OpenFont open;
    open.font = opened;
    open.ascent = opened->ascent;
    open.descent = opened->descent;
    open.strikeOffset = std::max(1, opened->ascent / 3);
    if (FT_Face face = fontLibrary().XftLockFace(opened)) {
        if (FT_IS_SCALABLE(face) && face->size) {
            FT_Fixed scale = face->size->metrics.y_scale;
            double position = fontLibrary().FT_MulFix(face->underline_position, scale) / 64.0;
            double thickness = fontLibrary().FT_MulFix(face->underline_thickness, scale) / 64.0;
            open.underlineThickness = std::max(1, int(std::lround(thickness)));
            open.underlineOffset = std::max(1, int(std::lround(-position - thickness / 2)));
            if (auto* os2 =
                    static_cast<TT_OS2*>(fontLibrary().FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
                double top = fontLibrary().FT_MulFix(os2->yStrikeoutPosition, scale) / 64.0;
                double size = fontLibrary().FT_MulFix(os2->yStrikeoutSize, scale) / 64.0;
                open.strikeOffset = std::max(1, int(std::lround(top)));
                open.strikeThickness = std::max(1, int(std::lround(size)));
            }
        }
        fontLibrary().XftUnlockFace(opened);
    }
    return open;
}

const OpenFont& X11Platform::font(const Font& font) const {
    auto key = std::tuple{font.family, font.pixelHeight, font.bold, font.italic};
    auto found = fonts_.find(key);
    if (found == fonts_.end())
        found = fonts_.emplace(key, openFont(font)).first;
    return found->second;
}

Size X11Platform::textExtent(std::string_view text, const Font& font) const {
    const OpenFont& open = this->font(font);
    XGlyphInfo extents{};
    fontLibrary().XftTextExtentsUtf8(display_, open.font,
                                     reinterpret_cast<const FcChar8*>(text.data()),
                                     int(text.size()), &extents);
    return {extents.xOff, open.ascent + open.descent};
}

} // namespace platform::x11
