/*
 * Loads the picture library on demand and reports why when it cannot.
 */
#include "platform/render/detail/image_library.hpp"

#include "platform/core/log.hpp"

namespace platform::detail {

const ImageLibrary* Images(std::string& error) {
    static const LazyLibrary<ImageLibrary> library(kImageSoname);
    // A static's initialiser runs once, so later calls add no second log line.
    static const bool logged = [] {
        std::string why;
        if (!library.Get(why)) Log("Render: " + why + "; PNG and SVG pictures are neither read nor written");
        return true;
    }();
    (void)logged;
    return library.Get(error);
}

}  // namespace platform::detail
