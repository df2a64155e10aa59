/*
 * Keeps one process-wide volume in an atomic float, clamped to 0..1 as it is stored.
 */
#include "platform/audio/listener.hpp"

#include <algorithm>
#include <atomic>

namespace platform {
namespace {
std::atomic<float> g_volume{1.0f};
}

float AudioListener::Volume() {
    return g_volume.load(std::memory_order_relaxed);
}
void AudioListener::SetVolume(float volume) {
    g_volume.store(std::clamp(volume, 0.0f, 1.0f));
}

}  // namespace platform
