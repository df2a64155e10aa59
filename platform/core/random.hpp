// The one shared, seedable random source of the game; tests can script its draws.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace platform {

class Random {
public:
    static void Seed(std::uint64_t seed);
    /// A float in [0, 1]; both ends can come up.
    static float Value();
    /// An integer in [low, high); `low` when the range is empty.
    static int Range(int low, int high);
    /// A float in [low, high]; both ends can come up.
    static float Range(float low, float high);

    /// From now on each draw returns the next of these values as its result, whatever its range.
    /// When they run out, draws come from the seeded source again.
    static void Script(std::vector<double> results);
    static void ClearScript();

private:
    // The terrain draws several numbers every frame: the draws are made inline, and only a scripted
    // one leaves for the source file.
    struct Source {
        std::mt19937_64 engine{20260101};
        bool scripted = false;  // some scripted results are left
    };
    static Source& TheSource() {
        static Source source;
        return source;
    }
    static double NextScripted();
};

inline float Random::Value() {
    Source& s = TheSource();
    if (s.scripted) [[unlikely]]
        return static_cast<float>(NextScripted());
    // 24 bits map exactly onto floats, so both 0 and 1 are reachable.
    const auto bits = static_cast<std::uint32_t>(s.engine() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

inline int Random::Range(int low, int high) {
    Source& s = TheSource();
    if (s.scripted) [[unlikely]]
        return static_cast<int>(NextScripted());
    if (high <= low) return low;
    // The draws of std::uniform_int_distribution<long long> over a 64-bit engine, number for number
    // (seeded runs must replay), without building a distribution for each: the draw times the span,
    // in 128 bits, keeps its high half, and the rare draw whose low half falls short of the bias
    // threshold is drawn again.
    __extension__ typedef unsigned __int128 Wide;
    const auto span = static_cast<std::uint64_t>(static_cast<long long>(high) - low);
    Wide product = Wide(s.engine()) * span;
    auto lowHalf = static_cast<std::uint64_t>(product);
    if (lowHalf < span) [[unlikely]] {
        const std::uint64_t threshold = (0 - span) % span;
        while (lowHalf < threshold) {
            product = Wide(s.engine()) * span;
            lowHalf = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<int>(low + static_cast<long long>(product >> 64));
}

inline float Random::Range(float low, float high) {
    if (TheSource().scripted) [[unlikely]]
        return static_cast<float>(NextScripted());
    return low + (high - low) * Value();
}

}  // namespace platform
