// The PNG decoder, for the build and the tests: the program itself carries
// its pictures decoded (see forms/Picture.h) and never reads a PNG file.
//
// decodePng() reads a PNG file held in memory with libpng into a Picture.
// Fully transparent pixels (palette entries marked so, alpha 0) decode with
// alpha 0; everything else, partly transparent pixels included, is opaque.
#pragma once

#include "forms/Picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace forms {

// Decodes a PNG file held in memory; `name` only labels the error.  Throws
// PictureError for anything that is not a whole, readable PNG.
Picture decodePng(std::span<const std::uint8_t> png, const std::string& name);

} // namespace forms
