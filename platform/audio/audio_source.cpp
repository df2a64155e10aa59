/*
 * Links a scene object's sound settings to the sound service. The source remembers only the voice
 * of its own clip, while one-shots are known to the service by their owner; so Stop goes by owner
 * and ends both, but pausing and the playing queries go by id and concern the clip alone. Clip,
 * loop and pitch are read when a sound starts, whereas the service keeps reading the volume while
 * it plays. The service is looked up on each call, and without one nothing happens.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>

#include "platform/audio/audio_service.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {

// A source can go without OnDisable (a load that failed throws its objects away unwoken), and the
// service must never hold a voice for a source that is gone.
AudioSource::~AudioSource() {
    if (AudioService* audio = AudioService::Current()) audio->StopAllOf(*this);
}

// Asked only when this source starts a sound; stopping and pausing work on a disabled source too.
bool AudioSource::CanPlay() const {
    const GameObject& object = gameObject();
    return Enabled() && object.ActiveInHierarchy() && !object.IsTemplate();
}

void AudioSource::Play() {
    AudioService* audio = AudioService::Current();
    if (!audio) return;
    // Stopped by id and not by owner, so that one-shots play on when the clip restarts. Clearing
    // the id makes the source read as not playing if no new voice starts.
    audio->Stop(m_voice);
    m_voice = 0;
    AudioClip* clip = m_Clip.Get();
    if (!clip || !CanPlay()) return;
    // Full volume is passed because the service multiplies in the owner's volume itself. Passing
    // m_Volume here would apply it twice, turning 0.5 into 0.25.
    m_voice = audio->Play(*clip, this, 1.0f, m_Loop, m_Pitch);
}

void AudioSource::Stop() {
    if (AudioService* audio = AudioService::Current()) audio->StopAllOf(*this);
    m_voice = 0;
}

void AudioSource::Pause() {
    // Before the first Play the id is 0, which the service ignores.
    if (AudioService* audio = AudioService::Current()) audio->SetPaused(m_voice, true);
}

void AudioSource::UnPause() {
    if (AudioService* audio = AudioService::Current()) audio->SetPaused(m_voice, false);
}

bool AudioSource::IsPlaying() const {
    const AudioService* audio = AudioService::Current();
    return audio && audio->IsPlaying(m_voice);
}

bool AudioSource::IsPaused() const {
    const AudioService* audio = AudioService::Current();
    return audio && audio->IsPaused(m_voice);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    AudioService* audio = AudioService::Current();
    if (!audio || !clip || !CanPlay()) return;
    // The returned id is dropped on purpose: m_voice must keep meaning the clip, and the service
    // can still find this voice through its owner. A scale of 0.5 on a source at 0.8 gives 0.4
    // before the listener's volume.
    audio->Play(*clip, this, volumeScale, false, m_Pitch);
}

void AudioSource::PlayClipAtPoint(AudioClip* clip, Vector3 /*position*/, float volume) {
    AudioService* audio = AudioService::Current();
    // With no owner, no source's Stop or destruction can cut it off, and no source's volume or
    // pitch applies.
    if (audio && clip) audio->Play(*clip, nullptr, volume, false, 1.0f);
}

float AudioSource::EffectiveVolume() const {
    const AudioService* audio = AudioService::Current();
    // A paused clip does not count as playing, so it gives 0 even though its voice still exists.
    return audio && audio->IsPlaying(m_voice) ? audio->VoiceVolume(m_voice).value_or(0.0f) : 0.0f;
}

void AudioSource::OnEnable() {
    if (m_PlayOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Describe(Fields& f) {
    Component::Describe(f);
    // These names are the keys in scene data, so renaming one breaks existing scenes. The voice id
    // is left out because it means something only to the running service.
    f.Field("m_Clip", m_Clip);
    f.Field("m_Volume", m_Volume);
    f.Field("m_Loop", m_Loop);
    f.Field("m_PlayOnAwake", m_PlayOnAwake);
    f.Field("m_Pitch", m_Pitch);
    f.Operation("Play", &AudioSource::Play);
    f.Operation("Stop", &AudioSource::Stop);
    f.Operation("Pause", &AudioSource::Pause);
    f.Operation("UnPause", &AudioSource::UnPause);
    f.Operation("PlayOneShot", &AudioSource::PlayOneShot);
    f.Operation("SetClip", &AudioSource::SetClip);
    f.Operation("SetVolume", &AudioSource::SetVolume);
}

void RegisterAudioTypes() {
    TypeRegistry::Global().Register<AudioSource>("AudioSource");
    // The return type is spelt out so that the clip pointer converts to the general object
    // pointer.
    RegisterAssetKind("sounds", [](const std::string& path, std::string& error) -> std::unique_ptr<Object> {
        return LoadAudioClip(path, error);
    });
}

}  // namespace platform
