// The global listener volume: every sound the game plays is scaled by it.
#pragma once

namespace platform {

class AudioListener {
public:
    /// 0 silences everything, 1 is full volume (the default).
    static float Volume();
    static void SetVolume(float volume);
};

}  // namespace platform
