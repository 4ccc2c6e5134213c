#include "forms/Resources.h"

#include <string>

namespace forms {

std::span<const std::uint8_t> resource(std::string_view name) {
    // A handful of entries: a linear search is all it takes.
    for (const ResourceEntry& entry : embeddedResources())
        if (entry.name == name)
            return entry.bytes;
    throw ResourceError("no resource named " + std::string(name) + " in the executable");
}

std::string_view resourceText(std::string_view name) {
    const auto bytes = resource(name);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace forms
