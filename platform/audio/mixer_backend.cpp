/*
 * Plays clips as voices on SDL2_mixer channels. OpenMixerBackend loads the library, starts SDL's
 * audio subsystem, opens the device and hands it to a MixerBackend, whose destructor closes it
 * again. Starting a voice converts the clip to the device's format at the wanted pitch, keeps the
 * result with the clip for later starts, and picks a channel. Callers hold voice ids, not channel
 * numbers, so the id of a sound that has ended or lost its channel no longer finds one.
 */
#include "platform/audio/mixer_backend.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/audio/alsa_messages.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/audio/detail/mixer_library.hpp"

namespace platform {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;  // about 23 ms: late enough never to starve, early enough for a jump
constexpr int kVoices = 32;          // coins come in showers; they may overlap that much with room for loops

bool g_open = false;

// Carries the free function as a value, because it is reached through the loaded library table. A
// unique_ptr does not call its deleter on null, so the null default does no harm while there is no
// chunk.
struct ChunkDeleter {
    decltype(&Mix_FreeChunk) free = nullptr;
    void operator()(Mix_Chunk* chunk) const { free(chunk); }
};

/// One clip in the device's format at one pitch. The chunk only points into `bytes`.
struct Converted {
    // Must not be resized once `chunk` exists: a reallocation would leave the chunk pointing at
    // freed memory.
    std::vector<Uint8> bytes;
    std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;  // declared last, so freed first
};

/// Pitches are kept to hundredths, so footsteps varied a little each step share a few conversions.
struct MixerClipData final : AudioClip::BackendData {
    // Keyed by pitch times 100, rounded: 1.026 and 1.034 both land on 103. A null entry is a
    // failed conversion, tried again at the next start.
    std::map<int, std::unique_ptr<Converted>> byPitch;
};

// Clamping comes first because Mix_Volume takes a negative volume as a question, not a setting.
// With MIX_MAX_VOLUME at 128, 0.5 becomes 64.
int ToMixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

class MixerBackend final : public AudioBackend {
public:
    // The device must be open by now: Mix_QuerySpec replaces the requested format with the one in
    // use, which Convert then aims at. A slot's index in m_channels is its channel number.
    explicit MixerBackend(const detail::MixerLibrary& mix) : m_mix(mix) {
        m_mix.Mix_QuerySpec(&m_frequency, &m_format, &m_deviceChannels);
        m_channels.resize(static_cast<std::size_t>(m_mix.Mix_AllocateChannels(kVoices)));
        g_open = true;
    }
    ~MixerBackend() override {
        m_mix.Mix_HaltChannel(-1);
        m_mix.Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_open = false;
    }
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    std::string_view Name() const override { return "mixer"; }

    // Returns 0 when nothing was started. The chunk is fetched before a channel is chosen, so a
    // clip that cannot be converted does not cut off an older effect.
    VoiceId Start(AudioClip& clip, const VoiceStart& start) override {
        Mix_Chunk* chunk = ChunkFor(clip, start.pitch);
        if (!chunk) return 0;
        const int channel = FreeChannel();
        if (channel < 0) return 0;
        // The volume goes first: a channel started at its old volume can be heard for a buffer.
        m_mix.Mix_Volume(channel, ToMixVolume(start.volume));
        if (m_mix.Mix_PlayChannelTimed(channel, chunk, start.loop ? -1 : 0, -1) < 0) return 0;
        Slot& slot = m_channels[static_cast<std::size_t>(channel)];
        // Overwriting the slot also retires the channel's previous voice, whose id now matches no
        // slot.
        slot = Slot{NextVoiceId(), ++m_starts, start.loop};
        return slot.voice;
    }

    void Stop(VoiceId voice) override {
        if (const int channel = ChannelOf(voice); channel >= 0) {
            m_mix.Mix_HaltChannel(channel);
            m_channels[static_cast<std::size_t>(channel)].voice = 0;
        }
    }

    void SetPaused(VoiceId voice, bool paused) override {
        const int channel = ChannelOf(voice);
        if (channel < 0) return;
        if (paused)
            m_mix.Mix_Pause(channel);
        else
            m_mix.Mix_Resume(channel);
    }

    void SetVolume(VoiceId voice, float volume) override {
        if (const int channel = ChannelOf(voice); channel >= 0) m_mix.Mix_Volume(channel, ToMixVolume(volume));
    }

    VoiceState State(VoiceId voice) const override {
        const int channel = ChannelOf(voice);
        if (channel < 0) return VoiceState::Gone;
        // Mix_Playing counts a paused channel as playing, so ChannelOf still finds a paused voice
        // and the two states are told apart here.
        return m_mix.Mix_Paused(channel) ? VoiceState::Paused : VoiceState::Playing;
    }

    std::optional<float> Volume(VoiceId voice) const override {
        const int channel = ChannelOf(voice);
        if (channel < 0) return std::nullopt;
        // Passing -1 reads the volume without changing it. The answer comes in steps of 1/128: 0.3
        // is stored as 38 and read back as 0.296875.
        return static_cast<float>(m_mix.Mix_Volume(channel, -1)) / static_cast<float>(MIX_MAX_VOLUME);
    }

    void StopAll() override {
        m_mix.Mix_HaltChannel(-1);
        for (Slot& slot : m_channels) slot.voice = 0;
    }

private:
    struct Slot {
        VoiceId voice = 0;
        std::uint64_t started = 0;
        bool loop = false;
    };

    /// The channel still playing (or paused on) `voice`, or -1.
    int ChannelOf(VoiceId voice) const {
        if (voice == 0) return -1;
        for (std::size_t i = 0; i < m_channels.size(); ++i) {
            if (m_channels[i].voice != voice) continue;
            const int channel = static_cast<int>(i);
            // A sound that runs out leaves its id in the slot, so the mixer has the last word on
            // whether the voice still exists.
            return m_mix.Mix_Playing(channel) ? channel : -1;
        }
        return -1;
    }

    /// A channel with nothing on it; failing that the oldest one-shot makes room, since losing the tail
    /// of an old effect is less noticeable than a new one never sounding. Loops are never cut.
    int FreeChannel() {
        int oldest = -1;
        for (std::size_t i = 0; i < m_channels.size(); ++i) {
            const int channel = static_cast<int>(i);
            const Slot& slot = m_channels[i];
            if (slot.voice == 0 || !m_mix.Mix_Playing(channel)) return channel;
            if (!slot.loop &&
                (oldest < 0 || slot.started < m_channels[static_cast<std::size_t>(oldest)].started))
                oldest = channel;
        }
        // `oldest` is still -1 when loops hold every channel; Start then gives up.
        if (oldest >= 0) m_mix.Mix_HaltChannel(oldest);
        return oldest;
    }

    Mix_Chunk* ChunkFor(AudioClip& clip, float pitch) {
        auto* data = dynamic_cast<MixerClipData*>(clip.BackendDataFor(m_id));
        if (!data)
            data =
                &static_cast<MixerClipData&>(clip.KeepBackendData(m_id, std::make_unique<MixerClipData>()));
        // The conversion uses the rounded key, not the pitch asked for, so the result does not
        // depend on which of the pitches sharing a key came first.
        const int key = static_cast<int>(std::lround(pitch * 100.0f));
        auto& converted = data->byPitch[key];
        if (!converted) converted = Convert(clip.Pcm(), static_cast<float>(key) / 100.0f);
        return converted ? converted->chunk.get() : nullptr;
    }

    /// Resampling from a rate raised by the pitch makes the clip play that much faster and higher.
    std::unique_ptr<Converted> Convert(const PcmBuffer& pcm, float pitch) const {
        if (pcm.Frames() == 0 || pcm.sampleRate <= 0) return nullptr;
        // At pitch 1.5 a 44100 Hz clip is declared as 66150 Hz, so a 44100 Hz device gets two
        // frames for every three. The floor of 1 covers a pitch that rounds to 0.
        const int sourceRate =
            std::max(1, static_cast<int>(std::lround(pcm.sampleRate * static_cast<double>(pitch))));
        SDL_AudioStream* stream =
            SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), sourceRate, m_format,
                               static_cast<Uint8>(m_deviceChannels), m_frequency);
        if (!stream) return nullptr;
        auto out = std::make_unique<Converted>();
        // The deleter is set up here because the later reset replaces the pointer and keeps the
        // deleter.
        out->chunk = std::unique_ptr<Mix_Chunk, ChunkDeleter>(nullptr, ChunkDeleter{m_mix.Mix_FreeChunk});
        const auto inBytes = static_cast<int>(pcm.samples.size() * sizeof(int16_t));
        // The flush releases samples the resampler holds back while waiting for more input;
        // without it the end of the clip would be missing.
        if (SDL_AudioStreamPut(stream, pcm.samples.data(), inBytes) == 0 &&
            SDL_AudioStreamFlush(stream) == 0) {
            out->bytes.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
            const int got =
                SDL_AudioStreamGet(stream, out->bytes.data(), static_cast<int>(out->bytes.size()));
            out->bytes.resize(static_cast<std::size_t>(std::max(got, 0)));
        }
        SDL_FreeAudioStream(stream);
        if (out->bytes.empty()) return nullptr;
        // Comes after the last resize, since the chunk keeps this raw pointer. Moving `out` moves
        // the owner, not the bytes.
        out->chunk.reset(m_mix.Mix_QuickLoad_RAW(out->bytes.data(), static_cast<Uint32>(out->bytes.size())));
        return out->chunk ? std::move(out) : nullptr;
    }

    const detail::MixerLibrary& m_mix;
    const std::uint64_t m_id = NextBackendId();
    int m_frequency = kFrequency;
    Uint16 m_format = AUDIO_S16SYS;
    int m_deviceChannels = kChannels;
    std::vector<Slot> m_channels;
    std::uint64_t m_starts = 0;
};

std::string SdlReason() {
    const char* reason = SDL_GetError();
    return reason && *reason ? reason : "unknown error";
}

}  // namespace

std::unique_ptr<AudioBackend> OpenMixerBackend(std::string& error) {
    if (g_open) {
        error = "the sound device is already open";
        return nullptr;
    }
    const detail::MixerLibrary* mix = detail::Mixer(error);
    if (!mix) return nullptr;
    RouteAlsaMessagesToLog();
    // Drops any older message, so SdlReason cannot report one left from before.
    SDL_ClearError();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SdlReason();
        return nullptr;
    }
    if (mix->Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kBufferFrames) != 0) {
        // Read before the subsystem is shut down, which could replace the message.
        error = SdlReason();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<MixerBackend>(*mix);
}

}  // namespace platform
