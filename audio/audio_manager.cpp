/*
 * The event methods choose a clip and a source and hand both to PlaySoundOn, which sets the clip
 * and starts it. Chest and coin sounds share one source, and water splash and spike share another,
 * so a later call replaces the clip the earlier one set. Landing, jump and footstep sounds play on
 * a source the caller passes in. PlaySoundAt takes a different route and plays a clip at a point
 * without using the manager's sources.
 */
#include "audio/audio_manager.hpp"

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/random.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane {

void AudioManager::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_MusicAudioSource", m_MusicAudioSource, platform::Required);
    f.Field("m_SoundAudioSource", m_SoundAudioSource);
    f.Field("m_CoinAudioSource", m_CoinAudioSource, platform::Required);
    f.Field("m_DieAudioSource", m_DieAudioSource, platform::Required);
    f.Field("m_MaceSlamAudioSource", m_MaceSlamAudioSource, platform::Required);
    f.Field("m_UIAudioSource", m_UIAudioSource, platform::Required);
    f.Field("m_MusicClip", m_MusicClip);
    f.Field("m_CoinSound", m_CoinSound);
    f.Field("m_ChestSound", m_ChestSound);
    f.Field("m_WaterSplashSound", m_WaterSplashSound);
    f.Field("m_SpikeSound", m_SpikeSound);
    f.Field("m_GroundedSounds", m_GroundedSounds);
    f.Field("m_JumpSound", m_JumpSound);
    f.Field("m_FootstepSounds", m_FootstepSounds);
    f.Field("m_MaceSlamSound", m_MaceSlamSound);
    f.Field("m_ButtonClickSound", m_ButtonClickSound);
    // Only these two operations are registered by name; the other sounds are reached from code
    // through Singleton.
    f.Operation("PlayMusic", &AudioManager::PlayMusic);
    f.Operation("PlayClickSound", &AudioManager::PlayClickSound);
}

// The newest manager replaces the earlier one as the singleton, and the music starts without a
// separate call.
void AudioManager::Awake() {
    m_Singleton = this;
    PlayMusic();
}

void AudioManager::PlayMusic() { PlaySoundOn(m_MusicAudioSource.Get(), m_MusicClip.Get()); }

void AudioManager::PlaySoundAt(platform::AudioClip* clip, platform::Vector3 position, float volume) {
    platform::AudioSource::PlayClipAtPoint(clip, position, volume);
}

void AudioManager::PlaySoundOn(platform::AudioSource* audio, platform::AudioClip* clip) {
    // A missing source makes the call do nothing. A null clip is not filtered here and still
    // reaches SetClip.
    if (!audio) return;
    audio->SetClip(clip);
    audio->Play();
}

void AudioManager::PlayChestSound(platform::Vector3) { PlaySoundOn(m_CoinAudioSource.Get(), m_ChestSound.Get()); }
void AudioManager::PlayCoinSound(platform::Vector3) { PlaySoundOn(m_CoinAudioSource.Get(), m_CoinSound.Get()); }
void AudioManager::PlayWaterSplashSound(platform::Vector3) {
    PlaySoundOn(m_DieAudioSource.Get(), m_WaterSplashSound.Get());
}
void AudioManager::PlayMaceSlamSound(platform::Vector3) {
    PlaySoundOn(m_MaceSlamAudioSource.Get(), m_MaceSlamSound.Get());
}
void AudioManager::PlaySpikeSound(platform::Vector3) { PlaySoundOn(m_DieAudioSource.Get(), m_SpikeSound.Get()); }

void AudioManager::PlayGroundedSound(platform::AudioSource* audio) {
    // Without this check GetRandomClip would return null, and PlaySoundOn would replace the
    // source's clip with nothing.
    if (m_GroundedSounds.empty()) return;
    PlaySoundOn(audio, GetRandomClip(m_GroundedSounds));
}

void AudioManager::PlayJumpSound(platform::AudioSource* audio) { PlaySoundOn(audio, m_JumpSound.Get()); }

void AudioManager::PlayFootstepSound(platform::AudioSource* audio) {
    if (m_FootstepSounds.empty()) return;
    PlaySoundOn(audio, GetRandomClip(m_FootstepSounds));
}

// Steps through the footsteps in order, with the position held by the caller, so several
// characters can each keep their own place in the list.
void AudioManager::PlayFootstepSound(platform::AudioSource* audio, int& index) {
    const int count = static_cast<int>(m_FootstepSounds.size());
    if (count == 0) return;
    // The caller keeps the index in range; an index out of it plays nothing but still wraps.
    if (index >= 0 && index < count) PlaySoundOn(audio, m_FootstepSounds[static_cast<std::size_t>(index)].Get());
    // With three clips the index goes 0, 1, 2 and back to 0; an index of 7 also becomes 0. When
    // the list is empty the index is left unchanged.
    index = index < count - 1 ? index + 1 : 0;
}

void AudioManager::PlayClickSound() { PlaySoundOn(m_UIAudioSource.Get(), m_ButtonClickSound.Get()); }

platform::AudioClip* AudioManager::GetRandomClip(const std::vector<platform::Ref<platform::AudioClip>>& clips) const {
    if (clips.empty()) return nullptr;
    // The upper bound must be exclusive: three clips give Range(0, 3), and only 0 to 2 are valid
    // indices. The empty list is handled above because it has no valid index.
    const int i = platform::Random::Range(0, static_cast<int>(clips.size()));
    return clips[static_cast<std::size_t>(i)].Get();
}

}  // namespace Tolvane
