#include "platform/audio/silent_backend.hpp"

#include "platform/audio/audio_clip.hpp"
#include "platform/core/time.hpp"

namespace platform {

VoiceId SilentBackend::Start(AudioClip& clip, const VoiceStart& start) {
    std::erase_if(m_voices, [](const auto& entry) { return Finished(entry.second); });
    // A loop never ends on its own, so its length matters only if the clip is known to be empty: a
    // loop of a sound not yet made (the music, at start-up) starts without making it.
    const bool needsLength = !start.loop || clip.Ready();
    const double length = needsLength ? clip.LengthExact() : 0.0;
    if (needsLength && length <= 0.0) return 0;
    const VoiceId id = NextVoiceId();
    m_voices[id] = Voice{length / start.pitch, Time::RealtimeExact(), -1.0, start.loop, start.volume};
    return id;
}

void SilentBackend::Stop(VoiceId voice) {
    m_voices.erase(voice);
}

void SilentBackend::SetPaused(VoiceId voice, bool paused) {
    if (!Find(voice)) return;
    Voice& v = m_voices.at(voice);
    const double now = Time::RealtimeExact();
    if (paused && v.pausedAt < 0) {
        v.pausedAt = now;
    } else if (!paused && v.pausedAt >= 0) {
        v.startedAt += now - v.pausedAt;
        v.pausedAt = -1.0;
    }
}

void SilentBackend::SetVolume(VoiceId voice, float volume) {
    if (Find(voice)) m_voices.at(voice).volume = volume;
}

VoiceState SilentBackend::State(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (!v) return VoiceState::Gone;
    return v->pausedAt >= 0 ? VoiceState::Paused : VoiceState::Playing;
}

std::optional<float> SilentBackend::Volume(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? std::optional<float>(v->volume) : std::nullopt;
}

bool SilentBackend::Finished(const Voice& v) {
    const double now = v.pausedAt >= 0 ? v.pausedAt : Time::RealtimeExact();
    return !v.loop && now - v.startedAt >= v.length;
}

const SilentBackend::Voice* SilentBackend::Find(VoiceId voice) const {
    auto it = m_voices.find(voice);
    return it == m_voices.end() || Finished(it->second) ? nullptr : &it->second;
}

}  // namespace platform
