/*
 * Converts between WAV files and 16-bit sample buffers. Loading lets SDL parse and decode the
 * file, then converts the bytes in place to native 16-bit mono or stereo, keeping the sample rate.
 * Saving checks the buffer first, builds the complete file image in memory through the
 * little-endian Put helpers, and writes it in one go. Both report failure through a message that
 * starts with the path.
 */
#include "platform/audio/wav.hpp"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace platform {
namespace {

constexpr uint16_t kFormatPcm = 1;

/// SDL's reason, or a stand-in when it gave none.
std::string SdlReason() {
    // SDL_GetError gives an empty string when no error is set, so the text is tested as well as
    // the pointer.
    const char* reason = SDL_GetError();
    return reason && *reason ? reason : "unknown error";
}

/// Frees what SDL_LoadWAV_RW allocated.
struct WavBytes {
    Uint8* data = nullptr;
    Uint32 size = 0;
    // Runs on every return from LoadWav, including those before data is set, when it frees null,
    // which SDL accepts.
    ~WavBytes() { SDL_FreeWAV(data); }
};

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12. Bits above the low 16
// are dropped.
void PutU16(std::vector<unsigned char>& out, uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// Copies exactly four characters without the terminator, so the tag must have at least four.
void PutTag(std::vector<unsigned char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::optional<PcmBuffer> LoadWav(const std::string& path, std::string& error) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open file";
        return std::nullopt;
    }
    // A chunk that claims more than the file holds means a cut file: refused, not played short.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
    // Clears any older message, so that SdlReason cannot blame an earlier, unrelated failure.
    SDL_ClearError();
    SDL_AudioSpec format{};
    WavBytes wav;
    // The 1 hands the file over to SDL, which closes it on failure too.
    if (!SDL_LoadWAV_RW(file, 1, &format, &wav.data, &wav.size)) {
        error = path + ": not a WAV file that can be played (" + SdlReason() + ")";
        return std::nullopt;
    }
    // Whatever the encoding (8, 16, 24 or 32 bits, float, ADPCM, a-law, mu-law), the mixer gets 16-bit
    // samples; more than two channels are folded to stereo.
    const Uint8 channels = format.channels <= 2 ? format.channels : 2;
    SDL_AudioCVT convert;
    // Source and target rates are equal, so only sample format and channel count can change.
    if (SDL_BuildAudioCVT(&convert, format.format, format.channels, format.freq, AUDIO_S16SYS, channels, format.freq) < 0) {
        error = path + ": cannot convert its samples (" + SdlReason() + ")";
        return std::nullopt;
    }
    PcmBuffer pcm;
    pcm.sampleRate = format.freq;
    pcm.channels = channels;
    if (wav.size == 0) return pcm;  // a recording of nothing is still a recording
    // SDL converts in place, so the buffer must hold the largest intermediate size: 1000 bytes
    // with a len_mult of 2 need 2000.
    std::vector<Uint8> bytes(static_cast<std::size_t>(wav.size) * static_cast<std::size_t>(convert.len_mult));
    std::memcpy(bytes.data(), wav.data, wav.size);
    convert.buf = bytes.data();
    convert.len = static_cast<int>(wav.size);
    if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
        error = path + ": cannot convert its samples (" + SdlReason() + ")";
        return std::nullopt;
    }
    // len_cvt is only filled in by a conversion; without one, the loaded bytes are already in the
    // target format.
    const std::size_t converted = convert.needed ? static_cast<std::size_t>(convert.len_cvt) : wav.size;
    pcm.samples.resize(converted / sizeof(int16_t));
    std::memcpy(pcm.samples.data(), bytes.data(), pcm.samples.size() * sizeof(int16_t));
    // A partial last frame cannot be played.
    pcm.samples.resize(pcm.Frames() * channels);
    return pcm;
}

bool SaveWav(const std::string& path, const PcmBuffer& pcm, std::string& error) {
    if (pcm.channels != 1 && pcm.channels != 2) {
        error = path + ": cannot save " + std::to_string(pcm.channels) + " channels (only mono or stereo)";
        return false;
    }
    if (pcm.sampleRate <= 0) {
        error = path + ": cannot save sample rate " + std::to_string(pcm.sampleRate);
        return false;
    }
    if (pcm.samples.size() % static_cast<std::size_t>(pcm.channels) != 0) {
        error = path + ": sample count is not a whole number of frames";
        return false;
    }
    constexpr std::size_t kHeaderBytes = 44;
    // Sizes in the header are 32-bit, so data and header together must fit in one.
    if (pcm.samples.size() * 2 > std::numeric_limits<uint32_t>::max() - kHeaderBytes) {
        error = path + ": too long for a WAV file";
        return false;
    }
    const auto dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    const auto channels = static_cast<uint32_t>(pcm.channels);
    const auto rate = static_cast<uint32_t>(pcm.sampleRate);

    std::vector<unsigned char> out;
    out.reserve(kHeaderBytes + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 1000 mono samples make 2000 data bytes,
    // and 2036 here.
    PutU32(out, static_cast<uint32_t>(kHeaderBytes - 8) + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, kFormatPcm);
    PutU16(out, channels);
    PutU32(out, rate);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    PutU32(out, rate * channels * 2);
    PutU16(out, channels * 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (const int16_t s : pcm.samples) PutU16(out, static_cast<uint16_t>(s));

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = path + ": cannot create file";
        return false;
    }
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Closing flushes what is still buffered, so the check after it also catches late write
    // errors.
    file.close();
    if (!file) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace platform
