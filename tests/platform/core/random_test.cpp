// The shared random source: its three draws, its seed and its script.
#include <gtest/gtest.h>

#include "platform/core/random.hpp"

#include <climits>
#include <random>

namespace {

using platform::Random;

// Draws from the one shared random source and checks its ranges, its replay from a seed, its match
// with the standard library and its scripted results. Seed, script and position in the sequence
// are shared by all callers, so a test sets the state it needs first, and the order and number of
// draws matter as much as their values.
TEST(RandomTest, DrawsStayInTheirRangesAndRepeatWithTheSeed) {
    Random::ClearScript();
    Random::Seed(42);
    std::vector<float> first;
    bool sawLow = false;
    for (int i = 0; i < 20000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const int n = Random::Range(2, 5);
        ASSERT_GE(n, 2);
        ASSERT_LT(n, 5) << "the high end of an integer range is never drawn";
        sawLow = sawLow || n == 2;
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        if (i < 5) first.push_back(v);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(Random::Range(3, 3), 3) << "an empty range gives its low end";
    Random::Seed(42);
    // Replay must repeat all three draws in the same order. Without the two Range calls, the
    // second Value would read a number that went to a Range the first time.
    for (float v : first) {
        EXPECT_EQ(Random::Value(), v);
        Random::Range(2, 5);
        Random::Range(-1.0f, 1.0f);
    }
}

// Seeded runs replay only if every draw is the standard engine's and distribution's, number for
// number: the ranges below include the widest an int allows, spans of one and two, and negative ends.
TEST(RandomTest, DrawsAreThoseOfTheStandardEngineAndDistribution) {
    Random::ClearScript();
    struct Span {
        int low, high;
    };
    const Span spans[] = {{0, 2}, {0, 1}, {2, 5}, {-7, 3}, {0, 1000}, {INT_MIN, INT_MAX}, {INT_MIN, 0},
                          {-1, INT_MAX}, {1 << 30, INT_MAX}};
    for (const std::uint64_t seed : {1ull, 20260101ull, 0xdeadbeefcafef00dull}) {
        Random::Seed(seed);
        std::mt19937_64 engine(seed);
        for (int i = 0; i < 3000; ++i) {
            const Span& s = spans[static_cast<std::size_t>(i) % std::size(spans)];
            // The high end is exclusive here but inclusive in the distribution, hence the - 1: {0,
            // 1} can only give 0. The bounds are long long, which holds the full width from
            // INT_MIN.
            std::uniform_int_distribution<long long> dist(s.low, static_cast<long long>(s.high) - 1);
            ASSERT_EQ(Random::Range(s.low, s.high), static_cast<int>(dist(engine)))
                << "seed " << seed << ", draw " << i << ", [" << s.low << ", " << s.high << ")";
            // The top 24 of 64 bits fit a float exactly, and dividing by 16777215 lets both 0 and
            // 1 come up. Since both engines advance together, one draw too many on either side
            // would upset the checks after it.
            const auto bits = static_cast<std::uint32_t>(engine() >> 40);
            ASSERT_EQ(Random::Value(), static_cast<float>(bits) / static_cast<float>((1u << 24) - 1));
        }
    }
}

TEST(RandomTest, AScriptGivesItsResultsInOrderThenTheSourceResumes) {
    Random::Seed(7);
    const float unscripted = Random::Value();
    Random::Seed(7);
    // One queue serves all kinds of draw, in call order, whichever function asks next.
    Random::Script({0.25, 3, -0.5});
    EXPECT_FLOAT_EQ(Random::Value(), 0.25f);
    EXPECT_EQ(Random::Range(0, 10), 3);
    EXPECT_FLOAT_EQ(Random::Range(-1.0f, 1.0f), -0.5f);
    // This equals the first draw after the seed, so the three scripted results took nothing from
    // the source.
    EXPECT_EQ(Random::Value(), unscripted);
    Random::ClearScript();
}

}  // namespace
