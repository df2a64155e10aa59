/*
 * Keeps a list of the voices it has started beside the backend that sounds them, and passes on
 * volume changes. Play notes the volume it sent, and Refresh, run at the start of a frame and
 * again at render, works it out anew and calls the backend only for voices where it differs. A
 * backend exists from construction on, since silence replaces a device that fails to open, so the
 * methods use it without a check. Voice id 0 means none and is not passed to the backend.
 */
#include "platform/audio/audio_service.hpp"

#include <algorithm>
#include <atomic>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/listener.hpp"
#include "platform/audio/mixer_backend.hpp"
#include "platform/audio/silent_backend.hpp"
#include "platform/core/current_service.hpp"
#include "platform/core/log.hpp"

namespace platform {
namespace {
// Both counters start at 1 because 0 means none. They are shared by all backends and atomic, so an
// id is not handed out twice.
std::atomic<std::uint64_t> g_nextVoice{1};
std::atomic<std::uint64_t> g_nextBackend{1};

// Every footstep asks for it.
CurrentService<AudioService> g_current;

// Below a tenth the clip would crawl for minutes; above four it is a click.
constexpr float kMinPitch = 0.1f;
constexpr float kMaxPitch = 4.0f;
}  // namespace

VoiceId NextVoiceId() {
    return g_nextVoice.fetch_add(1);
}
std::uint64_t NextBackendId() {
    return g_nextBackend.fetch_add(1);
}

AudioService::AudioService(Mode mode) {
    m_voices.reserve(kVoiceRoom);
    if (mode == Mode::Device) {
        std::string error;
        m_backend = OpenMixerBackend(error);
        if (!m_backend) Log("Sound is off: " + error);
    }
    // Must be set before the fallback below, while a null backend still tells that there is no
    // device.
    m_silent = !m_backend;
    if (!m_backend) m_backend = std::make_unique<SilentBackend>();
}

AudioService::~AudioService() {
    Shutdown();
    g_current.Forget(this);
}

AudioService* AudioService::Current() {
    return g_current.Find();
}

float AudioService::Loudness(const Voice& voice, float listener) {
    // A voice without an owner counts as full volume here. A voice at 0.5 from a source at 0.8
    // with the listener at 0.5 is heard at 0.2.
    const float owner = voice.owner ? voice.owner->Volume() : 1.0f;
    return std::clamp(voice.volume * owner * listener, 0.0f, 1.0f);
}

VoiceId AudioService::Play(AudioClip& clip, const AudioSource* owner, float volume, bool loop, float pitch) {
    // The volume is limited before the owner's is multiplied in, so a scale of 3 on a source at
    // 0.5 gives 0.5, not 1.
    Voice voice{0, owner, std::clamp(volume, 0.0f, 1.0f), 0.0f};
    voice.applied = Loudness(voice, AudioListener::Volume());
    voice.id =
        m_backend->Start(clip, VoiceStart{voice.applied, loop, std::clamp(pitch, kMinPitch, kMaxPitch)});
    // A sound that could not start is not listed, and the caller gets 0.
    if (voice.id != 0) m_voices.push_back(voice);
    return voice.id;
}

void AudioService::Stop(VoiceId voice) {
    if (voice == 0) return;
    m_backend->Stop(voice);
    std::erase_if(m_voices, [voice](const Voice& v) { return v.id == voice; });
}

// Going by owner also reaches one-shots, whose ids nobody kept. The owner is only compared by
// address, so a source may call this from its own destructor.
void AudioService::StopAllOf(const AudioSource& owner) {
    std::erase_if(m_voices, [&](const Voice& v) {
        if (v.owner != &owner) return false;
        m_backend->Stop(v.id);
        return true;
    });
}

void AudioService::SetPaused(VoiceId voice, bool paused) {
    if (voice != 0) m_backend->SetPaused(voice, paused);
}

bool AudioService::IsPlaying(VoiceId voice) const {
    return voice != 0 && m_backend->State(voice) == VoiceState::Playing;
}

bool AudioService::IsPaused(VoiceId voice) const {
    return voice != 0 && m_backend->State(voice) == VoiceState::Paused;
}

std::size_t AudioService::PlayingCount() const {
    // Asks the backend about each voice, because one that has ended stays in the list until the
    // next Refresh.
    return static_cast<std::size_t>(std::count_if(m_voices.begin(), m_voices.end(), [this](const Voice& v) {
        return m_backend->State(v.id) == VoiceState::Playing;
    }));
}

std::optional<float> AudioService::VoiceVolume(VoiceId voice) const {
    return voice != 0 ? m_backend->Volume(voice) : std::nullopt;
}

void AudioService::Refresh() {
    const float listener = AudioListener::Volume();
    std::erase_if(m_voices, [&](Voice& v) {
        // Ended voices leave the list here, so it does not grow with every sound played.
        if (m_backend->State(v.id) == VoiceState::Gone) return true;
        const float loudness = Loudness(v, listener);
        // Exact comparison is enough: unchanged inputs give the same float again.
        if (loudness != v.applied) {
            m_backend->SetVolume(v.id, loudness);
            v.applied = loudness;
        }
        return false;
    });
}

void AudioService::Shutdown() {
    // Silences the voices but keeps the backend, so later calls still have one to talk to.
    m_backend->StopAll();
    m_voices.clear();
}

}  // namespace platform
