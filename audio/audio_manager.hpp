// The one owner of the game's music and shared sound effects: one operation per game event.
#pragma once

#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace platform {
class AudioClip;
class AudioSource;
}  // namespace platform

namespace Tolvane {

class AudioManager final : public platform::Component {
public:
    /// The last audio manager created, or none.
    static AudioManager* Singleton() { return m_Singleton.Get(); }

    void PlayMusic();
    void PlaySoundAt(platform::AudioClip* clip, platform::Vector3 position, float volume);
    void PlaySoundOn(platform::AudioSource* audio, platform::AudioClip* clip);
    // The position of these is accepted for callers' sake; they play on the manager's own sources.
    void PlayChestSound(platform::Vector3 position);
    void PlayCoinSound(platform::Vector3 position);
    void PlayWaterSplashSound(platform::Vector3 position);
    void PlayMaceSlamSound(platform::Vector3 position);
    void PlaySpikeSound(platform::Vector3 position);
    void PlayGroundedSound(platform::AudioSource* audio);
    void PlayJumpSound(platform::AudioSource* audio);
    void PlayFootstepSound(platform::AudioSource* audio);
    /// Plays the footstep at `index` and moves `index` on, wrapping to 0 after the last clip.
    void PlayFootstepSound(platform::AudioSource* audio, int& index);
    void PlayClickSound();
    platform::AudioClip* GetRandomClip(const std::vector<platform::Ref<platform::AudioClip>>& clips) const;

    platform::AudioSource* MusicAudioSource() const { return m_MusicAudioSource.Get(); }
    platform::AudioSource* CoinAudioSource() const { return m_CoinAudioSource.Get(); }
    platform::AudioSource* DieAudioSource() const { return m_DieAudioSource.Get(); }

    void Describe(platform::Fields& fields) override;
    void Awake() override;

private:
    static inline platform::Ref<AudioManager> m_Singleton;

    // Audio sources
    platform::Ref<platform::AudioSource> m_MusicAudioSource;
    platform::Ref<platform::AudioSource> m_SoundAudioSource;
    platform::Ref<platform::AudioSource> m_CoinAudioSource;
    platform::Ref<platform::AudioSource> m_DieAudioSource;
    platform::Ref<platform::AudioSource> m_MaceSlamAudioSource;
    platform::Ref<platform::AudioSource> m_UIAudioSource;
    // Music clips
    platform::Ref<platform::AudioClip> m_MusicClip;
    // Sound clips
    platform::Ref<platform::AudioClip> m_CoinSound;
    platform::Ref<platform::AudioClip> m_ChestSound;
    platform::Ref<platform::AudioClip> m_WaterSplashSound;
    platform::Ref<platform::AudioClip> m_SpikeSound;
    std::vector<platform::Ref<platform::AudioClip>> m_GroundedSounds;
    platform::Ref<platform::AudioClip> m_JumpSound;
    std::vector<platform::Ref<platform::AudioClip>> m_FootstepSounds;
    platform::Ref<platform::AudioClip> m_MaceSlamSound;
    platform::Ref<platform::AudioClip> m_ButtonClickSound;
};

}  // namespace Tolvane
