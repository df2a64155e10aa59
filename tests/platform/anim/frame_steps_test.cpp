#include "platform/anim/frame_steps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace platform {
namespace {

struct Step {
    double scaled;
    double unscaled;
};

// Steps with runs of equal frames, a frozen stretch and odd values that round differently when summed
// in another order.
const std::vector<Step> kSteps = {{0.1, 0.1}, {0.1, 0.1}, {0.1, 0.1}, {0, 1.0 / 60}, {0, 1.0 / 60},
                                  {1.0 / 3, 1.0 / 3}, {0.7, 0.7}, {0.7, 0.7}, {0.7, 0.7}, {1e-9, 0.2}};

TEST(FrameStepsTest, ReplayMakesTheVerySumsOfStepsAddedFrameByFrame) {
    FrameSteps steps;
    for (const Step& s : kSteps) steps.Record(s.scaled, s.unscaled);
    ASSERT_EQ(steps.Frames(), kSteps.size());
    EXPECT_EQ(steps.Runs(), 5u) << "equal frames share a run";
    for (const bool unscaled : {false, true}) {
        for (std::uint64_t from = 0; from <= kSteps.size(); ++from) {
            for (std::uint64_t to = from; to <= kSteps.size(); ++to) {
                const double speed = 1.3;
                double expected = 0.25;
                for (std::uint64_t f = from; f < to; ++f)
                    expected += (unscaled ? kSteps[f].unscaled : kSteps[f].scaled) * speed;
                double replayed = 0.25;
                steps.Replay(replayed, unscaled, speed, from, to);
                EXPECT_EQ(replayed, expected) << "frames " << from << " to " << to << (unscaled ? " unscaled" : "");
            }
        }
    }
    steps.Clear();
    EXPECT_EQ(steps.Frames(), 0u);
    steps.Record(0.5, 0.5);
    double t = 0;
    steps.Replay(t, false, 1, 0, 1);
    EXPECT_EQ(t, 0.5) << "counted afresh after Clear";
}

// A long rest is replayed in a few moves rather than frame by frame: it must still land on the very sum
// of one addition a frame, for steps that round up, down, to an exact half, to nothing, and across
// powers of two.
TEST(FrameStepsTest, LongReplaysLandOnTheSumOfEveryFrame) {
    struct Case {
        double start;
        double step;
        std::uint64_t frames;
    };
    std::vector<Case> cases = {
        {0, 1.0 / 60, 100000},          // the fixed clock, from a state just entered
        {0.25, 0.1 * 1.3, 50000},       // a state's speed times the step
        {1.0, 0x1p-53, 1000},           // exactly half a spacing: ties go to even, every other frame
        {1.0, 0x1p-53 * 3, 1000},       // one and a half spacings, ties again
        {1.0, 0x1p-60, 1000},           // too small to move the sum at all
        {1e6, 1.0 / 60, 300000},        // a clock that ran for a long time
        {0.5, 0.7, 5000},               // steps as big as the sum
        {3.0, 0.0, 100},                // frozen
        {0x1p-1074, 1e-300, 100},       // the smallest sums
    };
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> start(0, 100), step(0, 0.05);
    std::uniform_int_distribution<std::uint64_t> frames(0, 20000);
    for (int i = 0; i < 200; ++i) cases.push_back({start(random), step(random), frames(random)});
    for (const Case& c : cases) {
        double expected = c.start;
        for (std::uint64_t f = 0; f < c.frames; ++f) expected += c.step;
        FrameSteps steps;
        for (std::uint64_t f = 0; f < c.frames; ++f) steps.Record(c.step, 0);
        double replayed = c.start;
        steps.Replay(replayed, false, 1.0, 0, c.frames);
        EXPECT_EQ(replayed, expected) << "from " << c.start << " by " << c.step << " for " << c.frames << " frames";
    }
}

}  // namespace
}  // namespace platform
