// SDL2_image's functions, loaded at the first picture read or written (headless runs read none unless
// they draw).
#pragma once

#include <SDL_image.h>

#include <string>

#include "platform/core/shared_library.hpp"

namespace platform::detail {

#define ARDO_IMAGE_FUNCTIONS(X) X(IMG_LoadTyped_RW) X(IMG_LoadSVG_RW) X(IMG_LoadSizedSVG_RW) X(IMG_SavePNG)

struct ImageLibrary {
    ARDO_IMAGE_FUNCTIONS(ARDO_LIBRARY_FUNCTION)
    ARDO_LIBRARY_TABLE(ARDO_IMAGE_FUNCTIONS)
};

inline constexpr const char* kImageSoname = "libSDL2_image-2.0.so.0";

/// The library, loaded at the first call; none, with the reason in `error`, when it cannot be. The
/// first failure is logged once for the run: every picture is missing then, not just one.
const ImageLibrary* Images(std::string& error);

}  // namespace platform::detail
