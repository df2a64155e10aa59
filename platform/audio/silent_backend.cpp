#include "platform/audio/silent_backend.hpp"

#include "platform/audio/audio_clip.hpp"
#include "platform/core/time.hpp"

namespace platform {

VoiceId SilentBackend::Start(AudioClip& clip, const VoiceStart& start) {
    std::erase_if(m_voices, [](const Voice& v) { return Finished(v); });
    // A loop never ends on its own, so its length matters only if the clip is known to be empty: a
    // loop of a sound not yet made (the music, at start-up) starts without making it.
    const bool needsLength = !start.loop || clip.Ready();
    const double length = needsLength ? clip.LengthExact() : 0.0;
    if (needsLength && length <= 0.0) return 0;
    const VoiceId id = NextVoiceId();
    m_voices.push_back(Voice{id, length / start.pitch, Time::RealtimeExact(), -1.0, start.loop, start.volume});
    return id;
}

void SilentBackend::Stop(VoiceId voice) {
    std::erase_if(m_voices, [voice](const Voice& v) { return v.id == voice; });
}

void SilentBackend::SetPaused(VoiceId voice, bool paused) {
    Voice* found = Find(voice);
    if (!found) return;
    Voice& v = *found;
    const double now = Time::RealtimeExact();
    if (paused && v.pausedAt < 0) {
        v.pausedAt = now;
    } else if (!paused && v.pausedAt >= 0) {
        v.startedAt += now - v.pausedAt;
        v.pausedAt = -1.0;
    }
}

void SilentBackend::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice)) v->volume = volume;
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
    // A loop cannot have ended: the music and other loops are asked every frame, and need no clock.
    if (v.loop) return false;
    const double now = v.pausedAt >= 0 ? v.pausedAt : Time::RealtimeExact();
    return now - v.startedAt >= v.length;
}

const SilentBackend::Voice* SilentBackend::Find(VoiceId voice) const {
    for (const Voice& v : m_voices)
        if (v.id == voice) return Finished(v) ? nullptr : &v;
    return nullptr;
}

}  // namespace platform
