// The component that plays sounds from a scene object: one clip of its own, plus one-shots over it.
#pragma once

#include <algorithm>

#include "platform/audio/audio_backend.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {

/// Everything it plays stops when its object is deactivated or destroyed, or it is disabled. With no
/// sound service running it plays nothing and reports nothing playing.
///
/// Scene data: "m_Clip": "sounds/x.json", "m_Volume" 0..1 (default 1), "m_Loop" (default false),
/// "m_PlayOnAwake" (default false; when set, the clip starts each time the source is enabled),
/// "m_Pitch" (default 1, kept within 0.1..4; it is the speed too, and takes effect at the next Play).
class AudioSource final : public Component {
public:
    ~AudioSource() override;

    /// Starts the clip from its beginning, cutting it off first if it is already playing. Does
    /// nothing without a clip, or on an inactive or disabled source.
    void Play();
    /// Stops the clip and the one-shots.
    void Stop();
    void Pause();
    void UnPause();
    /// The clip (not a one-shot) is playing and not paused.
    bool IsPlaying() const;
    bool IsPaused() const;

    AudioClip* Clip() const { return m_Clip.Get(); }
    /// Takes effect at the next Play; a clip already playing plays on.
    void SetClip(AudioClip* clip) { m_Clip = clip; }
    float Volume() const { return std::clamp(m_Volume, 0.0f, 1.0f); }
    /// Playing sounds follow at once, one-shots too.
    void SetVolume(float volume) { m_Volume = volume; }
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    float Pitch() const { return m_Pitch; }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    bool PlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }

    /// Plays `clip` once over whatever this source plays, at `volumeScale` × the source's volume. It
    /// leaves Clip() and IsPlaying() alone; Stop() and deactivation end it.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);

    /// Plays `clip` once, at `volume` × the listener's volume, owned by nothing: it plays to its end.
    /// The game is 2D and its camera always frames the runner, so the position does not pan the sound.
    static void PlayClipAtPoint(AudioClip* clip, Vector3 position, float volume = 1.0f);

    /// The volume the clip is heard at now, everything applied (the listener's too); 0 when it is not
    /// playing.
    float EffectiveVolume() const;

    void Describe(Fields& fields) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool CanPlay() const;

    Ref<AudioClip> m_Clip;
    float m_Volume = 1.0f;
    bool m_Loop = false;
    bool m_PlayOnAwake = false;
    float m_Pitch = 1.0f;
    VoiceId m_voice = 0;
};

/// Registers the "AudioSource" component and the "sounds" asset kind (.json recipes, .wav files).
void RegisterAudioTypes();

}  // namespace platform
