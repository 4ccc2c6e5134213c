/*
 * Looks up embedded resources by exact name and hands out their bytes, text or picture, with
 * entry() as the one place that searches and throws for an unknown name.
 */
#include "forms/Resources.h"

#include <string>

namespace forms {

namespace {

const ResourceEntry& entry(std::string_view name) {
    // A handful of entries: a linear search is all it takes.
    for (const ResourceEntry& entry : embeddedResources())
        if (entry.name == name)
            return entry;
    throw ResourceError("no resource named " + std::string(name) + " in the executable");
}

} // namespace

std::span<const std::uint8_t> resource(std::string_view name) {
    return entry(name).bytes;
}

std::string_view resourceText(std::string_view name) {
    const auto bytes = resource(name);
    // The length comes from the span, so the text needs no terminating zero and must not be
    // assumed to have one.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Picture resourcePicture(std::string_view name) {
    const EmbeddedPicture* embedded = entry(name).picture;
    if (!embedded)
        throw ResourceError("the resource " + std::string(name) + " is not a picture");
    Picture picture;
    picture.width = embedded->width;
    picture.height = embedded->height;
    // The entry's pixel pointer goes into fixed; decodePng() fills pixels instead.
    picture.fixed = embedded->pixels;
    return picture;
}

} // namespace forms
