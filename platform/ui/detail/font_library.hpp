// SDL2_ttf's functions, loaded when the first text is drawn.
#pragma once

#include <SDL_ttf.h>

#include <string>

#include "platform/core/shared_library.hpp"

namespace platform::detail {

#define ARDO_FONT_FUNCTIONS(X) \
    X(TTF_Init) X(TTF_Quit) X(TTF_OpenFont) X(TTF_CloseFont) X(TTF_RenderUTF8_Blended)

struct FontLibrary {
    ARDO_FONT_FUNCTIONS(ARDO_LIBRARY_FUNCTION)
    ARDO_LIBRARY_TABLE(ARDO_FONT_FUNCTIONS)
};

inline constexpr const char* kFontSoname = "libSDL2_ttf-2.0.so.0";

/// The library, loaded at the first call; none, with the reason in `error`, when it cannot be.
const FontLibrary* Fonts(std::string& error);

}  // namespace platform::detail
