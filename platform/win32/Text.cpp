// Fonts: GDI's, made with CreateFontW by family, height, weight, slant,
// underline and strike-out.  GDI's height convention is the platform's own:
// a negative height is the character height without internal leading, a
// positive one the cell height.  Underline and strike-out are the font's
// own, drawn by GDI with the text.  "Arial" and "MS Sans Serif" are on
// every Windows; a family the system lacks gets the font mapper's nearest.
// Fonts stay made for the platform's life; a program uses a handful.
#include "platform/win32/Internal.h"

namespace platform::win32 {

HFONT Win32Platform::font(const Font& font) const {
    const int height = font.pixelHeight == 0 ? -11 : font.pixelHeight;
    auto key =
        std::tuple{font.family, height, font.bold, font.italic, font.underline, font.strikeOut};
    auto found = fonts_.find(key);
    if (found != fonts_.end())
        return found->second;
    const std::wstring family = wide(font.family.empty() ? std::string("Arial") : font.family);
    HFONT made =
        CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic ? TRUE : FALSE,
                    font.underline ? TRUE : FALSE, font.strikeOut ? TRUE : FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, family.c_str());
    if (made == nullptr)
        throw std::runtime_error("no font can be made for \"" + font.family + "\"");
    return fonts_.emplace(key, made).first->second;
}

Size Win32Platform::textExtent(std::string_view text, const Font& font) const {
    HGDIOBJ previous = SelectObject(measuringDc_, this->font(font));
    const std::wstring line = wide(text);
    SIZE extent{};
    GetTextExtentPoint32W(measuringDc_, line.c_str(), int(line.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(measuringDc_, &metrics);
    SelectObject(measuringDc_, previous);
    return {int(extent.cx), int(metrics.tmHeight)};
}

} // namespace platform::win32
