#include "platform/audio/wav.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <span>

namespace platform {
namespace {

// Sounds for a phone game are small; anything far bigger is a wrong file, not something to allocate for.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t ReadU16(std::span<const unsigned char> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t ReadU32(std::span<const unsigned char> bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

bool TagIs(std::span<const unsigned char> bytes, std::size_t at, const char* tag) {
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

std::string TagText(std::span<const unsigned char> bytes, std::size_t at) {
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned char c = bytes[at + i];
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return text;
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

std::optional<Format> ParseFormat(std::span<const unsigned char> chunk, std::string& why) {
    if (chunk.size() < 16) {
        why = "fmt chunk is " + std::to_string(chunk.size()) + " bytes, needs at least 16";
        return std::nullopt;
    }
    Format f;
    f.tag = ReadU16(chunk, 0);
    f.channels = ReadU16(chunk, 2);
    f.sampleRate = ReadU32(chunk, 4);
    f.blockAlign = ReadU16(chunk, 12);
    f.bits = ReadU16(chunk, 14);
    if (f.tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID, 24 bytes into the extension.
        if (chunk.size() < 40) {
            why = "extensible fmt chunk is too short";
            return std::nullopt;
        }
        f.tag = ReadU16(chunk, 24);
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
        why = "unsupported encoding " + std::to_string(f.tag) + " (only PCM and 32-bit float)";
        return std::nullopt;
    }
    const bool bitsOk = f.tag == kFormatPcm ? (f.bits == 8 || f.bits == 16) : f.bits == 32;
    if (!bitsOk) {
        why = "unsupported " + std::to_string(f.bits) + "-bit " + (f.tag == kFormatPcm ? "PCM" : "float") +
              " (PCM must be 8 or 16 bits, float 32)";
        return std::nullopt;
    }
    if (f.channels != 1 && f.channels != 2) {
        why = "unsupported channel count " + std::to_string(f.channels) + " (only mono or stereo)";
        return std::nullopt;
    }
    if (f.sampleRate == 0 || f.sampleRate > 768000) {
        why = "implausible sample rate " + std::to_string(f.sampleRate);
        return std::nullopt;
    }
    if (f.blockAlign != f.channels * (f.bits / 8)) {
        why = "block size " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
              " channel(s) of " + std::to_string(f.bits) + " bits";
        return std::nullopt;
    }
    return f;
}

int16_t DecodeSample(const Format& f, const unsigned char* p) {
    if (f.tag == kFormatFloat) {
        float value = 0.0f;
        const uint32_t raw = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                             (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        std::memcpy(&value, &raw, sizeof value);
        if (!std::isfinite(value)) return 0;
        return static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    }
    if (f.bits == 8) return static_cast<int16_t>((static_cast<int>(p[0]) - 128) * 256);
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

std::optional<PcmBuffer> Parse(std::span<const unsigned char> file, std::string& why) {
    if (file.size() < 12 || !TagIs(file, 0, "RIFF") || !TagIs(file, 8, "WAVE")) {
        why = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    // The RIFF size is often wrong in files written by streaming tools, so the chunks are walked up to the
    // real end of the file and each one is checked against that instead.
    std::optional<Format> format;
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const uint32_t size = ReadU32(file, at + 4);
        const std::size_t body = at + 8;
        if (size > file.size() - body) {
            why = "'" + TagText(file, at) + "' chunk claims " + std::to_string(size) + " bytes but only " +
                  std::to_string(file.size() - body) + " remain (truncated file?)";
            return std::nullopt;
        }
        const auto chunk = file.subspan(body, size);
        if (TagIs(file, at, "fmt ")) {
            format = ParseFormat(chunk, why);
            if (!format) return std::nullopt;
        } else if (TagIs(file, at, "data")) {
            if (!format) {
                why = "data chunk comes before the fmt chunk";
                return std::nullopt;
            }
            PcmBuffer pcm;
            pcm.sampleRate = static_cast<int>(format->sampleRate);
            pcm.channels = format->channels;
            const std::size_t width = format->bits / 8u;
            // A partial frame at the end cannot be played; it is dropped rather than refusing the file.
            const std::size_t frames = chunk.size() / format->blockAlign;
            pcm.samples.resize(frames * format->channels);
            for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
                pcm.samples[i] = DecodeSample(*format, chunk.data() + i * width);
            }
            return pcm;
        }
        at = body + size + (size & 1u);  // chunks are padded to an even length
    }
    why = format ? "no data chunk" : "no fmt chunk";
    return std::nullopt;
}

void PutU16(std::vector<unsigned char>& out, uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void PutU32(std::vector<unsigned char>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutTag(std::vector<unsigned char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::optional<PcmBuffer> LoadWav(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = path + ": cannot open file";
        return std::nullopt;
    }
    const std::streamoff end = in.tellg();
    if (end < 0 || static_cast<std::uintmax_t>(end) > kMaxFileBytes) {
        error = path + ": file is unreadable or larger than 256 MiB";
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(end));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), end)) {
        error = path + ": read failed";
        return std::nullopt;
    }
    std::string why;
    auto pcm = Parse(bytes, why);
    if (!pcm) error = path + ": " + why;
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
    PutU32(out, static_cast<uint32_t>(kHeaderBytes - 8) + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, kFormatPcm);
    PutU16(out, channels);
    PutU32(out, rate);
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
    file.close();
    if (!file) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace platform
