// Embedded resources: the files the program carries inside its executable.
//
// Pictures, the stored window shape and the layouts are built into the
// executable (cmake/Embed.cmake, tumbalo_embed_resources()), so nothing is
// read from disk at run time.  The build generates one source per executable
// that defines embeddedResources(); the functions below look entries up by
// the file's base name, such as "skin.png" or "tumbalo1.layout".  A PNG file
// is decoded by the build, and its entry holds the ready pixels instead of
// the file's bytes.
#pragma once

#include "forms/Picture.h"
#include "forms/Types.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace forms {

// A picture as the build decoded it: width * height pixels 0xAARRGGBB.
struct EmbeddedPicture {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
};

struct ResourceEntry {
    std::string_view name;
    std::span<const std::uint8_t> bytes;      // the file's bytes; none for a picture
    const EmbeddedPicture* picture = nullptr; // the pixels of a picture
};

class ResourceError : public LoadError {
public:
    using LoadError::LoadError;
};

// Every resource of this executable, in the order the build listed them.
// Defined by the source that tumbalo_embed_resources() generates.
std::span<const ResourceEntry> embeddedResources();

// The bytes of the named resource; throws ResourceError "no resource named
// <name> in the executable" when there is none.
std::span<const std::uint8_t> resource(std::string_view name);

// The same bytes seen as text (a layout, for instance).
std::string_view resourceText(std::string_view name);

// The named picture's pixels; throws ResourceError as resource() does, and
// "the resource <name> is not a picture" for any other kind of file.
Picture resourcePicture(std::string_view name);

} // namespace forms
