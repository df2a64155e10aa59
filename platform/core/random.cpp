#include "platform/core/random.hpp"

#include <deque>
#include <random>

namespace platform {
namespace {

struct Source {
    std::mt19937_64 engine{20260101};
    std::deque<double> script;
};

Source& TheSource() {
    static Source source;
    return source;
}

bool Scripted(double& out) {
    auto& s = TheSource().script;
    if (s.empty()) return false;
    out = s.front();
    s.pop_front();
    return true;
}

}  // namespace

void Random::Seed(std::uint64_t seed) { TheSource().engine.seed(seed); }

float Random::Value() {
    if (double v; Scripted(v)) return static_cast<float>(v);
    // 24 bits map exactly onto floats, so both 0 and 1 are reachable.
    const auto bits = static_cast<std::uint32_t>(TheSource().engine() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

int Random::Range(int low, int high) {
    if (double v; Scripted(v)) return static_cast<int>(v);
    if (high <= low) return low;
    std::uniform_int_distribution<long long> dist(low, static_cast<long long>(high) - 1);
    return static_cast<int>(dist(TheSource().engine));
}

float Random::Range(float low, float high) {
    if (double v; Scripted(v)) return static_cast<float>(v);
    return low + (high - low) * Value();
}

void Random::Script(std::vector<double> results) {
    TheSource().script.assign(results.begin(), results.end());
}

void Random::ClearScript() { TheSource().script.clear(); }

}  // namespace platform
