/*
 * Lends out a cached window-system copy of a picture; the reference holds until a call with
 * another platform or key replaces that copy.
 */
#include "forms/Picture.h"

namespace forms {

const platform::Image& Picture::image(platform::Platform& platform,
                                      std::optional<platform::Colour> key) const {
    std::unique_ptr<platform::Image>& kept = key ? imageCache_.keyed_ : imageCache_.plain_;
    // Alpha is dropped, so 0xFF00FF00 and 0x0000FF00 count as one key.
    const platform::Colour colour = key ? *key & 0xFFFFFFu : 0;
    if (!kept || kept->owner() != &platform || (key && imageCache_.key_ != colour)) {
        kept.reset(); // the old copy goes before the new one is made
        kept = platform.createImage(view(), key ? std::optional(colour) : std::nullopt);
        if (key)
            imageCache_.key_ = colour;
    }
    return *kept;
}

} // namespace forms
