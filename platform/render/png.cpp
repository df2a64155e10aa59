#include "platform/render/png.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

namespace platform {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kMaxSide = 1 << 16;
constexpr size_t kMaxStoredBlock = 65535;
// Several IDATs instead of one huge chunk keep every chunk far from the format's 2^31 length limit.
constexpr size_t kIdatChunkBytes = 1 << 20;
constexpr uintmax_t kMaxFileBytes = uintmax_t{1} << 30;
constexpr uint32_t kAdlerModulus = 65521;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, Crc32(std::span<const uint8_t>(out).subspan(typeAt)));
}

std::string ChunkName(const uint8_t* type) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(type[i]);
        name += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return "'" + name + "'";
}

bool IsLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool Fail(std::string& error, std::string_view message) {
    error = message;
    return false;
}

// Undoes the per-row filters of 8-bit RGBA rows (four bytes per pixel).
bool Unfilter(const std::vector<uint8_t>& raw, int width, int height, std::vector<uint8_t>& rgba,
              std::string& error) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    rgba.resize(rowBytes * static_cast<size_t>(height));
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t filter = raw[y * (rowBytes + 1)];
        const uint8_t* in = &raw[y * (rowBytes + 1) + 1];
        uint8_t* row = &rgba[y * rowBytes];
        const uint8_t* up = y > 0 ? row - rowBytes : nullptr;
        for (size_t x = 0; x < rowBytes; ++x) {
            const int a = x >= 4 ? row[x - 4] : 0;
            const int b = up ? up[x] : 0;
            const int c = (up && x >= 4) ? up[x - 4] : 0;
            int predictor = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    predictor = a;
                    break;
                case 2:
                    predictor = b;
                    break;
                case 3:
                    predictor = (a + b) / 2;
                    break;
                case 4: {
                    const int p = a + b - c;
                    const int pa = std::abs(p - a);
                    const int pb = std::abs(p - b);
                    const int pc = std::abs(p - c);
                    predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                    break;
                }
                default:
                    return Fail(error, "corrupt image data: unknown row filter " + std::to_string(filter) +
                                           " on row " + std::to_string(y));
            }
            row[x] = static_cast<uint8_t>(in[x] + predictor);
        }
    }
    return true;
}

// Reads a zlib stream made only of stored deflate blocks into `raw`, which must come out `expected` long.
bool InflateStored(std::span<const uint8_t> z, size_t expected, std::vector<uint8_t>& raw,
                   std::string& error) {
    if (z.size() < 2) return Fail(error, "truncated image data: the zlib header is cut off");
    const unsigned cmf = z[0];
    const unsigned flg = z[1];
    if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0) {
        return Fail(error, "corrupt image data: bad zlib header");
    }
    if (flg & 0x20) return Fail(error, "unsupported image data: zlib preset dictionary");
    raw.clear();
    size_t pos = 2;
    for (bool last = false; !last;) {
        if (pos >= z.size()) return Fail(error, "truncated image data: the final deflate block is missing");
        const unsigned header = z[pos++];
        last = header & 1;
        const unsigned type = (header >> 1) & 3;
        if (type == 1 || type == 2) {
            return Fail(
                error,
                "unsupported image data: compressed deflate blocks (only uncompressed, stored blocks are "
                "read)");
        }
        if (type == 3) return Fail(error, "corrupt image data: invalid deflate block type");
        if (z.size() - pos < 4) return Fail(error, "truncated image data: a block header is cut off");
        const size_t len = z[pos] | size_t{z[pos + 1]} << 8;
        const size_t nlen = z[pos + 2] | size_t{z[pos + 3]} << 8;
        pos += 4;
        if ((len ^ 0xffff) != nlen)
            return Fail(error, "corrupt image data: stored block length check failed");
        if (z.size() - pos < len) return Fail(error, "truncated image data: a stored block is cut off");
        if (len > expected - raw.size()) {
            return Fail(error, "corrupt image data: more bytes than the image size in IHDR needs");
        }
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(pos),
                   z.begin() + static_cast<std::ptrdiff_t>(pos + len));
        pos += len;
    }
    if (z.size() - pos < 4) return Fail(error, "truncated image data: the Adler-32 checksum is cut off");
    if (GetU32(&z[pos]) != Adler32(raw)) return Fail(error, "corrupt image data: Adler-32 checksum mismatch");
    if (raw.size() != expected) {
        return Fail(error, "corrupt image data: fewer bytes than the image size in IHDR needs");
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc) {
    uint32_t c = ~crc;
    for (const uint8_t byte : data) c = kCrcTable[(c ^ byte) & 0xff] ^ (c >> 8);
    return ~c;
}

uint32_t Adler32(std::span<const uint8_t> data, uint32_t adler) {
    uint32_t a = adler & 0xffff;
    uint32_t b = adler >> 16;
    // 5552 is the longest run for which b cannot overflow 32 bits before the modulo.
    constexpr size_t kRun = 5552;
    for (size_t i = 0; i < data.size(); i += kRun) {
        const size_t end = std::min(data.size(), i + kRun);
        for (size_t j = i; j < end; ++j) {
            a += data[j];
            b += a;
        }
        a %= kAdlerModulus;
        b %= kAdlerModulus;
    }
    return b << 16 | a;
}

bool EncodePng(int width, int height, const uint8_t* rgba, int stride, std::vector<uint8_t>& png,
               std::string& error) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return Fail(error, "cannot write a " + std::to_string(width) + "x" + std::to_string(height) +
                               " image: each side must be 1 to 65536 pixels");
    }
    if (!rgba) return Fail(error, "cannot write an image without pixel data");
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (stride < 0 || static_cast<size_t>(stride) < rowBytes) {
        return Fail(error, "row stride " + std::to_string(stride) + " is less than 4 * width (" +
                               std::to_string(rowBytes) + ")");
    }

    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t* row = rgba + y * static_cast<size_t>(stride);
        raw.push_back(0);  // no filter: the deflate blocks are stored, so filtering could not save space
        raw.insert(raw.end(), row, row + rowBytes);
    }

    std::vector<uint8_t> z = {0x78, 0x01};
    z.reserve(2 + raw.size() + 5 * (raw.size() / kMaxStoredBlock + 1) + 4);
    for (size_t pos = 0; pos < raw.size();) {
        const size_t len = std::min(kMaxStoredBlock, raw.size() - pos);
        const bool last = pos + len == raw.size();
        z.insert(z.end(), {static_cast<uint8_t>(last ? 1 : 0), static_cast<uint8_t>(len),
                           static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(~len),
                           static_cast<uint8_t>(~len >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
        pos += len;
    }
    PutU32(z, Adler32(raw));

    png.assign(kSignature.begin(), kSignature.end());
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    PutChunk(png, "IHDR", header);
    for (size_t pos = 0; pos < z.size(); pos += kIdatChunkBytes) {
        PutChunk(png, "IDAT",
                 std::span<const uint8_t>(z).subspan(pos, std::min(kIdatChunkBytes, z.size() - pos)));
    }
    PutChunk(png, "IEND", {});
    return true;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, int stride,
              std::string& error) {
    std::vector<uint8_t> png;
    if (!EncodePng(width, height, rgba, stride, png, error)) {
        error = path + ": " + error;
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return Fail(error, path + ": cannot open for writing: " + std::strerror(errno));
    const bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        const std::string reason = std::strerror(errno);
        std::remove(path.c_str());  // a half-written PNG would only fail later, further from the cause
        return Fail(error, path + ": cannot write: " + reason);
    }
    return true;
}

std::optional<Image> DecodePng(std::span<const uint8_t> png, std::string& error) {
    if (png.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
        Fail(error, "not a PNG file: bad signature");
        return std::nullopt;
    }
    Image image;
    bool haveHeader = false;
    bool haveEnd = false;
    enum class Idat { kNotYet, kReading, kDone } idat = Idat::kNotYet;
    std::vector<uint8_t> z;
    size_t pos = kSignature.size();
    while (!haveEnd) {
        if (pos == png.size()) {
            Fail(error, "truncated PNG: no IEND chunk");
            return std::nullopt;
        }
        if (png.size() - pos < 12) {
            Fail(error, "truncated PNG: a chunk header is cut off");
            return std::nullopt;
        }
        const uint32_t length = GetU32(&png[pos]);
        const uint8_t* type = &png[pos + 4];
        if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3])) {
            Fail(error, "corrupt PNG: invalid chunk type " + ChunkName(type));
            return std::nullopt;
        }
        const std::string name = ChunkName(type);
        if (length > 0x7fffffffu) {
            Fail(error, "corrupt PNG: chunk " + name + " has an impossible length");
            return std::nullopt;
        }
        if (length > png.size() - pos - 12) {
            Fail(error, "truncated PNG: chunk " + name + " runs past the end of the file");
            return std::nullopt;
        }
        const std::span<const uint8_t> data = png.subspan(pos + 8, length);
        if (GetU32(&png[pos + 8 + length]) != Crc32(png.subspan(pos + 4, length + 4))) {
            Fail(error, "corrupt PNG: chunk " + name + " fails its CRC check");
            return std::nullopt;
        }
        pos += 12 + size_t{length};
        const std::string_view kind(reinterpret_cast<const char*>(type), 4);

        if (!haveHeader && kind != "IHDR") {
            Fail(error, "corrupt PNG: the first chunk is " + name + " instead of 'IHDR'");
            return std::nullopt;
        }
        if (idat == Idat::kReading && kind != "IDAT") idat = Idat::kDone;
        if (kind == "IHDR") {
            if (haveHeader) {
                Fail(error, "corrupt PNG: more than one IHDR chunk");
                return std::nullopt;
            }
            if (length != 13) {
                Fail(error, "corrupt PNG: IHDR is " + std::to_string(length) + " bytes instead of 13");
                return std::nullopt;
            }
            const uint32_t w = GetU32(&data[0]);
            const uint32_t h = GetU32(&data[4]);
            if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
                Fail(error, "unsupported PNG: size " + std::to_string(w) + "x" + std::to_string(h) +
                                " (each side must be 1 to 65536 pixels)");
                return std::nullopt;
            }
            if (data[8] != 8 || data[9] != 6) {
                Fail(error, "unsupported PNG: only 8-bit RGBA is read, this one has bit depth " +
                                std::to_string(data[8]) + " and colour type " + std::to_string(data[9]));
                return std::nullopt;
            }
            if (data[10] != 0 || data[11] != 0) {
                Fail(error, "unsupported PNG: unknown compression or filter method");
                return std::nullopt;
            }
            if (data[12] != 0) {
                Fail(error, "unsupported PNG: interlaced images are not read");
                return std::nullopt;
            }
            image.width = static_cast<int>(w);
            image.height = static_cast<int>(h);
            haveHeader = true;
        } else if (kind == "IDAT") {
            if (idat == Idat::kDone) {
                Fail(error, "corrupt PNG: IDAT chunks are not consecutive");
                return std::nullopt;
            }
            idat = Idat::kReading;
            z.insert(z.end(), data.begin(), data.end());
        } else if (kind == "IEND") {
            haveEnd = true;
        } else if (kind != "PLTE" && (type[0] & 0x20) == 0) {
            // Ancillary chunks (lower-case first letter) may be skipped; critical ones may not. A palette
            // is only a suggestion for RGBA images.
            Fail(error, "unsupported PNG: critical chunk " + name);
            return std::nullopt;
        }
    }
    if (idat == Idat::kNotYet) {
        Fail(error, "corrupt PNG: no image data (IDAT)");
        return std::nullopt;
    }
    std::vector<uint8_t> raw;
    const size_t expected = (static_cast<size_t>(image.width) * 4 + 1) * static_cast<size_t>(image.height);
    if (!InflateStored(z, expected, raw, error) ||
        !Unfilter(raw, image.width, image.height, image.rgba, error)) {
        return std::nullopt;
    }
    return image;
}

std::optional<Image> ReadPng(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": " + (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file");
        return std::nullopt;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        error = path + (ec ? ": cannot get the file's size: " + ec.message() : ": file is larger than 1 GiB");
        return std::nullopt;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        error = path + ": cannot read the whole file";
        return std::nullopt;
    }
    std::optional<Image> image = DecodePng(bytes, error);
    if (!image) error = path + ": " + error;
    return image;
}

}  // namespace platform
