// The sound service: starts and stops voices for the audio sources, and keeps every voice's volume
// in step with its source and with the listener.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.hpp"
#include "platform/core/engine.hpp"

namespace platform {

class AudioClip;
class AudioSource;

class AudioService final : public Service {
public:
    enum class Mode {
        /// Plays nothing but keeps each sound's timing: headless runs and tests.
        Silent,
        /// The sound device; when it cannot be opened, one log line and silence, and the game goes on.
        Device,
    };

    explicit AudioService(Mode mode);
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    /// The service of the running engine, or none (then every sound request does nothing).
    static AudioService* Current();

    bool IsSilent() const { return m_silent; }
    std::string_view BackendName() const { return m_backend->Name(); }

    /// Starts `clip`, heard at `volume` × its owner's volume × the listener's volume for as long as it
    /// plays. `owner` may be none (a clip played at a point). None when it cannot start.
    VoiceId Play(AudioClip& clip, const AudioSource* owner, float volume, bool loop, float pitch);
    void Stop(VoiceId voice);
    void StopAllOf(const AudioSource& owner);
    void SetPaused(VoiceId voice, bool paused);
    bool IsPlaying(VoiceId voice) const;
    bool IsPaused(VoiceId voice) const;

    /// Voices playing now, paused ones not counted.
    std::size_t PlayingCount() const;
    /// The volume the backend plays `voice` at now, the listener's included; none once it is gone.
    std::optional<float> VoiceVolume(VoiceId voice) const;

    void BeginFrame() override { Refresh(); }
    void Render() override { Refresh(); }
    void Shutdown() override;

private:
    struct Voice {
        VoiceId id;
        const AudioSource* owner;  // a source stops its voices before it goes
        float volume;
        float applied;
    };

    /// Forgets finished voices and passes on changes of a source's or the listener's volume.
    void Refresh();
    static float Loudness(const Voice& voice, float listener);

    std::unique_ptr<AudioBackend> m_backend;
    bool m_silent = true;
    std::vector<Voice> m_voices;
};

}  // namespace platform
