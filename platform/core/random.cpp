#include "platform/core/random.hpp"

#include <deque>
#include <random>

namespace platform {
namespace {

struct Source {
    std::mt19937_64 engine{20260101};
    std::deque<double> script;
    // Mirrors `!script.empty()`: the terrain draws every frame, so an unscripted draw looks at one flag.
    bool scripted = false;

    double NextScripted() {
        const double v = script.front();
        script.pop_front();
        scripted = !script.empty();
        return v;
    }
};

Source& TheSource() {
    static Source source;
    return source;
}

}  // namespace

void Random::Seed(std::uint64_t seed) { TheSource().engine.seed(seed); }

float Random::Value() {
    Source& s = TheSource();
    if (s.scripted) [[unlikely]]
        return static_cast<float>(s.NextScripted());
    // 24 bits map exactly onto floats, so both 0 and 1 are reachable.
    const auto bits = static_cast<std::uint32_t>(s.engine() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

int Random::Range(int low, int high) {
    Source& s = TheSource();
    if (s.scripted) [[unlikely]]
        return static_cast<int>(s.NextScripted());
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

float Random::Range(float low, float high) {
    if (TheSource().scripted) [[unlikely]]
        return static_cast<float>(TheSource().NextScripted());
    return low + (high - low) * Value();
}

void Random::Script(std::vector<double> results) {
    Source& s = TheSource();
    s.script.assign(results.begin(), results.end());
    s.scripted = !s.script.empty();
}

void Random::ClearScript() {
    Source& s = TheSource();
    s.script.clear();
    s.scripted = false;
}

}  // namespace platform
