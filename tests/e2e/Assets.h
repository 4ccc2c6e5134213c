// The committed artwork, read from the source tree, for comparing what the
// X server shows with what the program was built from, and where the die
// window shows its pips.
#pragma once

#include "forms/Png.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Desktop.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

// Which slots of `window`, a die window on `desktop`, show a pip of `colour`
// (0xRRGGBB), from one read of the server; none if the read fails.
inline std::array<bool, 7> pipsShown(Desktop& desktop, unsigned long window, std::uint32_t colour) {
    const auto origin = desktop.position(window);
    const auto box = desktop.pixels({origin[0] + 68, origin[1] + 60, 65, 81});
    std::array<bool, 7> shown{};
    if (box.size() != 65u * 81u)
        return shown;
    for (std::size_t s = 0; s < 7; ++s) {
        const int x = diewindow::PipMiddles[s].x - 68, y = diewindow::PipMiddles[s].y - 60;
        shown[s] = box[std::size_t(y * 65 + x)] == colour;
    }
    return shown;
}

inline std::vector<std::uint8_t> readAsset(const std::string& name) {
    std::ifstream in(std::string(TUMBALO_ASSETS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline forms::Picture asset(const std::string& name) {
    return forms::decodePng(readAsset(name), name);
}

} // namespace e2e
