/*
 * Gives each owning handle the SDL call that releases its resource, surface or texture.
 */
#include "platform/render/sdl_handles.hpp"

#include <SDL.h>

namespace platform {

void SdlSurfaceDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}
void SdlTextureDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}

}  // namespace platform
