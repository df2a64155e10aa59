// The backend that plays nothing but keeps time: for headless runs, tests and machines without sound.
#pragma once

#include <utility>
#include <vector>

#include "platform/audio/audio_backend.hpp"

namespace platform {

/// A voice plays for its clip's length (divided by its pitch) of `Time`'s real time, so a headless
/// run, whose real time is simulated, hears the same starts and ends every time. Loops never end.
class SilentBackend final : public AudioBackend {
public:
    SilentBackend() { m_voices.reserve(kVoiceRoom); }
    std::string_view Name() const override { return "silent"; }
    VoiceId Start(AudioClip& clip, const VoiceStart& start) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetVolume(VoiceId voice, float volume) override;
    VoiceState State(VoiceId voice) const override;
    std::optional<float> Volume(VoiceId voice) const override;
    void StopAll() override { m_voices.clear(); }

private:
    struct Voice {
        VoiceId id;
        double length;     // real seconds, after the pitch
        double startedAt;  // moved on by the time spent paused
        double pausedAt;   // negative while not paused
        bool loop;
        float volume;
    };
    static bool Finished(const Voice& v);
    const Voice* Find(VoiceId voice) const;
    Voice* Find(VoiceId voice) { return const_cast<Voice*>(std::as_const(*this).Find(voice)); }

    // Finished voices stay until the next start sweeps them out. A few play at once: a list, whose
    // room is kept, so that a footstep costs no allocation.
    std::vector<Voice> m_voices;
};

}  // namespace platform
