// The committed artwork, read from the source tree, for comparing what the
// X server shows with what the program was built from.
#pragma once

#include "forms/Png.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

inline std::vector<std::uint8_t> readAsset(const std::string& name) {
    std::ifstream in(std::string(TUMBALO_ASSETS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline forms::Picture asset(const std::string& name) {
    return forms::decodePng(readAsset(name), name);
}

} // namespace e2e
