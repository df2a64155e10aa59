// SDL2_mixer's functions, loaded when a sound device is first opened (a headless run never does).
#pragma once

#include <SDL_mixer.h>

#include <string>

#include "platform/core/shared_library.hpp"

namespace platform::detail {

#define ARDO_MIXER_FUNCTIONS(X)                                                                     \
    X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_QuerySpec) X(Mix_AllocateChannels) X(Mix_QuickLoad_RAW) \
    X(Mix_FreeChunk) X(Mix_PlayChannelTimed) X(Mix_HaltChannel) X(Mix_Pause) X(Mix_Resume)           \
    X(Mix_Paused) X(Mix_Playing) X(Mix_Volume)

struct MixerLibrary {
    ARDO_MIXER_FUNCTIONS(ARDO_LIBRARY_FUNCTION)
    ARDO_LIBRARY_TABLE(ARDO_MIXER_FUNCTIONS)
};

inline constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

/// The library, loaded at the first call; none, with the reason in `error`, when it cannot be.
const MixerLibrary* Mixer(std::string& error);

}  // namespace platform::detail
