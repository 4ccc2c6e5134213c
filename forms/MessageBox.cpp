#include "forms/MessageBox.h"

#include "forms/Outline.h"
#include "forms/Placement.h"
#include "forms/Scale.h"
#include "forms/Types.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace forms {

namespace {

// At the density of 96 pixels per inch; at others the box grows by the
// whole factor nearest the density ratio, and its font by the ratio itself.
constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr platform::Size ButtonSize{75, 23};
// The window manager draws the title in a font of its own, often a bold
// one larger than the box's, between the frame's icon and its buttons, and
// some draw every button they have whatever the box asks for (openbox: the
// window menu, all desktops, shade, minimise, maximise and close).  The box
// leaves room for the title in a bold font a third larger than its own,
// for seven square cells of a tall title bar (the icon and six buttons) and
// for the bar's ends.
constexpr int TitleFontPixels = -15;
constexpr int TitleBarCell = 24;
constexpr int TitleBarCells = 7;
constexpr int TitleBarEnds = 16;

// Splits at each newline and yields at least one line, even for empty text; "a\n" gives "a" and an
// empty line. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

Picture drawStopIcon() {
    Picture icon{IconSize, IconSize, std::vector<std::uint32_t>(IconSize * IconSize, 0)};
    // With an even size the centre, 15.5, falls between two pixels, so columns 0 and 31 are
    // equally far from it and the disc comes out symmetric.
    const double centre = (IconSize - 1) / 2.0;
    for (int y = 0; y < IconSize; ++y) {
        for (int x = 0; x < IconSize; ++x) {
            const double dx = x - centre;
            const double dy = y - centre;
            const double r2 = dx * dx + dy * dy;
            // Skipped pixels keep the initial 0, whose zero alpha makes them transparent.
            // Distances are compared squared, which saves a square root.
            if (r2 > 15.5 * 15.5)
                continue;
            // The outermost pixel of the radius gets a darker red as a rim.
            std::uint32_t colour = r2 > 14.5 * 14.5 ? 0xFF800000u : 0xFFE00000u;
            // The cross: both diagonals, three pixels thick, inside radius 9.
            const bool onCross = (std::abs(dx - dy) < 2.2 || std::abs(dx + dy) < 2.2);
            if (onCross && r2 < 9.0 * 9.0)
                colour = 0xFFFFFFFFu;
            icon.pixels[std::size_t(y) * IconSize + std::size_t(x)] = colour;
        }
    }
    return icon;
}

} // namespace

// The cast matters for UTF-8: where char is signed, the last byte of an accented letter would be
// negative and get no stop. "Failed" becomes "Failed.", "Failed!" stays as it is.
std::string withFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message += '.';
    return message;
}

const Picture& stopIcon() {
    static const Picture icon = drawStopIcon();
    return icon;
}

StopBox::StopBox(platform::Platform& platform, const std::string& title, std::string text,
                 platform::Window* owner)
    : platform_(platform),
      text_(std::move(text)), font_{"MS Sans Serif", mulDiv(-11, platform.pixelsPerInch(), 96)},
      factor_(wholeFactor(platform.pixelsPerInch(), 96)), icon_(enlarged(stopIcon(), factor_)) {
    const int gap = margin(), iconSize = icon_.width;
    const platform::Size button = buttonSize();
    for (std::string_view line : linesOf(text_)) {
        const platform::Size size = platform_.textExtent(line.empty() ? " " : line, font_);
        textSize_.width = std::max(textSize_.width, size.width);
        lineHeight_ = std::max(lineHeight_, size.height);
    }
    textSize_.height = lineHeight_ * int(linesOf(text_).size());

    platform::Font titleFont = font_;
    titleFont.pixelHeight = mulDiv(TitleFontPixels, platform.pixelsPerInch(), 96);
    titleFont.bold = true;
    const int titleWidth = platform_.textExtent(title, titleFont).width +
                           (TitleBarCell * TitleBarCells + TitleBarEnds) * factor_;
    const platform::Size client{std::max({gap + iconSize + gap + textSize_.width + gap,
                                          button.width + 4 * gap, titleWidth}),
                                gap + std::max(iconSize, textSize_.height) + gap + button.height +
                                    gap};
    platform::Point position;
    if (owner != nullptr) {
        const platform::Point o = owner->position();
        const platform::Size s = owner->clientSize();
        position = placement::centred(client, {o.x, o.y, o.x + s.width, o.y + s.height});
    } else if (const std::vector<platform::Rect> monitors = platform_.monitors();
               !monitors.empty()) {
        position = placement::centred(client, monitors.front());
    }
    position = placement::keptOnScreen(
        platform_, {position.x, position.y, position.x + client.width, position.y + client.height});
    platform::WindowOptions options;
    options.title = title;
    options.position = position;
    options.clientSize = client;
    options.resizable = false;
    options.dialog = true;
    options.background = clBtnFace;
    options.taskbarEntry = owner == nullptr;
    options.owner = owner;
    window_ = platform_.createWindow(options, *this);
    // Modal as a dialog shown modally is, so that the window manager gives
    // it the keyboard when it comes back with its owner.
    window_->setModal(true);
}

// Members are destroyed in reverse order of declaration, so the window goes before the icon, font
// and text it paints with.
StopBox::~StopBox() {
    window_->hide();
}

int StopBox::margin() const {
    return Margin * factor_;
}

platform::Size StopBox::buttonSize() const {
    return {ButtonSize.width * factor_, ButtonSize.height * factor_};
}

void StopBox::show() {
    window_->show();
    window_->raise();
    window_->activate();
}

// In a client area of 268 by 91 at factor 1, the button spans 96 to 171 across and 56 to 79 down.
platform::Rect StopBox::buttonRect() const {
    const int gap = margin();
    const platform::Size button = buttonSize();
    const platform::Size client = window_->clientSize();
    const int left = (client.width - button.width) / 2;
    const int top = client.height - gap - button.height;
    return {left, top, left + button.width, top + button.height};
}

void StopBox::paint(platform::Surface& surface, const platform::Rect& area) {
    surface.fill(area, clBtnFace);
    const int gap = margin(), iconSize = icon_.width;
    surface.drawImage(icon_.image(platform_), {gap, gap});

    const int textLeft = gap + iconSize + gap;
    // Text shorter than the icon is centred beside it: one line of 13 starts at 12 + 9 = 21.
    // Taller text starts at the margin.
    int y = gap + std::max(0, (iconSize - textSize_.height) / 2);
    for (std::string_view line : linesOf(text_)) {
        surface.drawText({textLeft, y}, line, font_, clWindowText);
        y += lineHeight_;
    }

    // The OK button: the default button's dark frame, a raised edge (sunken
    // while pressed), its caption and the focus rectangle.
    const platform::Rect b = buttonRect();
    const int shift = pressed_ ? 1 : 0;
    surface.fill(b, clWindowFrame);
    const platform::Rect face{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
    surface.fill(face, clBtnFace);
    const TColor light = pressed_ ? clBtnShadow : clBtnHighlight;
    const TColor dark = pressed_ ? clBtnHighlight : clBtnShadow;
    drawOutline(surface, face, light, dark);
    const platform::Size caption = platform_.textExtent("OK", font_);
    surface.drawText({b.left + (b.width() - caption.width) / 2 + shift,
                      b.top + (b.height() - caption.height) / 2 + shift},
                     "OK", font_, clWindowText);
    surface.drawFocusRect({b.left + 4, b.top + 4, b.right - 4, b.bottom - 4});
}

void StopBox::mouseDown(platform::Button button, platform::Point at, platform::Modifiers, bool) {
    if (button != platform::Button::Left || !buttonRect().contains(at))
        return;
    pressed_ = true;
    // Capture brings the release here even when the pointer has left the window.
    window_->captureMouse();
    window_->invalidate(buttonRect());
}

// Acts only on a press that began on the button and still holds; captureLost() cancels it.
// Releasing elsewhere just raises the button again.
void StopBox::mouseUp(platform::Button button, platform::Point at, platform::Modifiers) {
    if (button != platform::Button::Left || !pressed_)
        return;
    pressed_ = false;
    window_->releaseMouse();
    window_->invalidate(buttonRect());
    if (buttonRect().contains(at))
        dismissed_ = true;
}

// 27 is the Escape character. Setting the flag leaves the window up until the box is destroyed.
void StopBox::typed(char32_t character, bool system) {
    if (!system && (character == U'\r' || character == U' ' || character == 27))
        dismissed_ = true;
}

} // namespace forms
