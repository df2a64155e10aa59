#include "platform/anim/frame_steps.hpp"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
}  // namespace platform
