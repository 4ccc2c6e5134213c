// The die's face as the screen shows it, for every end-to-end test that
// rolls or watches the die.
//
// One read is one XGetImage of the small box that holds the seven pip slots'
// middle pixels.  Each middle shows the pip's red, the artwork beneath a
// hidden pip (the skin, or the roll picture over the skin's corner), or
// anything else: not painted yet, or covered by another window.  A face is a
// row of the face table, its pips shown and the art at the other slots; the
// blank is the art at all seven.  The blank lasts 100 ms, so a watch for it
// reads again and again without pause; a face stays until the next roll, so
// waiting for one polls as waitUntil does.
#pragma once

#include "forms/Picture.h"
#include "tests/e2e/Desktop.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace e2e {

class DieFace {
public:
    using Pips = std::array<bool, 7>; // slot 1 first: whether it shows a pip

    // The die whose client area's upper-left corner on `screen` `origin`
    // gives, wherever it stands at each read.
    DieFace(Desktop& screen, std::function<std::array<int, 2>()> origin);
    // The die window `window` of `desktop`.
    DieFace(Desktop& desktop, unsigned long window);

    // The face shown, from one read; none while the die is blank, not
    // wholly painted or covered.
    std::optional<Pips> face();
    bool blank();

    bool waitForFace(double seconds = DefaultDeadline);
    // Watches without pause for up to `seconds`: whether the die went blank.
    bool sawBlank(double seconds);
    // Waits for a face, does `input` and tells whether the die rolled: it went
    // blank within `watch` seconds, and then showed a face again.
    bool rolls(const std::function<void()>& input, double watch = 10);

private:
    enum class Slot { Pip, Hidden, Other };
    std::array<Slot, 7> read();

    Desktop& screen_;
    std::function<std::array<int, 2>()> origin_;
    forms::Picture skin_, roll_;
    std::uint32_t pip_;
};

} // namespace e2e
