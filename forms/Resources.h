// Embedded resources: the files the program carries inside its executable.
//
// Pictures, the stored window shape and the layouts are built into the
// executable (cmake/Embed.cmake, tumbalo_embed_resources()), so nothing is
// read from disk at run time.  The build generates one source per executable
// that defines embeddedResources(); the functions below look entries up by
// the file's base name, such as "skin.png" or "tumbalo1.layout".
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace forms {

struct ResourceEntry {
    std::string_view name;
    std::span<const std::uint8_t> bytes;
};

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every resource of this executable, in the order the build listed them.
// Defined by the source that tumbalo_embed_resources() generates.
std::span<const ResourceEntry> embeddedResources();

// The bytes of the named resource; throws ResourceError "no resource named
// <name> in the executable" when there is none.
std::span<const std::uint8_t> resource(std::string_view name);

// The same bytes seen as text (a layout, for instance).
std::string_view resourceText(std::string_view name);

} // namespace forms
