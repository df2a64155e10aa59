// The one shared, seedable random source of the game; tests can script its draws.
#pragma once

#include <cstdint>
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
};

}  // namespace platform
