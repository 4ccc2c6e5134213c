// The committed artwork, read from the source tree, for comparing what the
// X server shows with what the program was built from, and where the die
// window shows its pips.
#pragma once

#include "forms/Png.h"
#include "tests/e2e/Desktop.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

// The die window's pip slots, slot 1 first, in client pixels: their
// upper-left corners, and the middle pixels of their 25x25 pictures.
inline constexpr std::array<std::array<int, 2>, 7> PipSlots{
    {{56, 48}, {120, 48}, {56, 88}, {88, 88}, {120, 88}, {56, 128}, {120, 128}}};
inline constexpr std::array<std::array<int, 2>, 7> PipMiddles{
    {{68, 60}, {132, 60}, {68, 100}, {100, 100}, {132, 100}, {68, 140}, {132, 140}}};

// Which slots of `window`, a die window on `desktop`, show a pip of `colour`
// (0xRRGGBB), from one read of the server; none if the read fails.
inline std::array<bool, 7> pipsShown(Desktop& desktop, unsigned long window, std::uint32_t colour) {
    const auto origin = desktop.position(window);
    const auto box = desktop.pixels({origin[0] + 68, origin[1] + 60, 65, 81});
    std::array<bool, 7> shown{};
    if (box.size() != 65u * 81u)
        return shown;
    for (std::size_t s = 0; s < 7; ++s) {
        const int x = PipMiddles[s][0] - 68, y = PipMiddles[s][1] - 60;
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
