// Owning handles for SDL's surfaces and textures, so that none is freed by hand.
#pragma once

#include <memory>

struct SDL_Surface;
struct SDL_Texture;

namespace platform {

struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* surface) const;
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

}  // namespace platform
