// The committed artwork, read from the source tree, for comparing what the
// X server shows with what the program was built from, and where the die
// window shows its pips.
#pragma once

#include "forms/Picture.h"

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

inline std::vector<std::uint8_t> readAsset(const std::string& name) {
    std::ifstream in(std::string(TUMBALO_ASSETS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline forms::Picture asset(const std::string& name) {
    return forms::decodePng(readAsset(name), name);
}

} // namespace e2e
