// What the sound service asks of a way of making sound: the mixer on a real device, or silence that
// keeps the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

class AudioClip;

/// One playing sound. Ids are never reused, not even by another backend, so a stale one reads as
/// gone; 0 is none.
using VoiceId = std::uint64_t;
VoiceId NextVoiceId();
/// Names a backend to the clips it keeps converted data in.
std::uint64_t NextBackendId();

/// Room every list of voices keeps from the start: more than play at once in a run, so that starting
/// a sound (a footstep, a coin) never takes memory from the heap mid-run.
inline constexpr std::size_t kVoiceRoom = 32;

struct VoiceStart {
    float volume = 1.0f;  // 0..1, the listener's volume already applied
    bool loop = false;
    float pitch = 1.0f;  // also the speed: a clip at pitch 2 ends in half its length
};

enum class VoiceState { Gone, Playing, Paused };

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view Name() const = 0;
    /// None when the sound cannot start (an empty clip, every channel taken by a loop).
    virtual VoiceId Start(AudioClip& clip, const VoiceStart& start) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual VoiceState State(VoiceId voice) const = 0;
    /// The volume the voice is heard at now; none for a voice that is gone.
    virtual std::optional<float> Volume(VoiceId voice) const = 0;
    virtual void StopAll() = 0;
};

}  // namespace platform
