// A score text's kept distance must read exactly as the distance text made afresh, whatever the
// values do: creep up as a run does, sit on a rounding edge, jump about, leave the finite numbers.
#include "ui/shown_length.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/extensions.hpp"

namespace {

using Tolvane::Extensions;
using Tolvane::UI::ShownLength;

void ExpectSameTexts(const std::vector<float>& values) {
    ShownLength shown;
    for (float v : values) {
        ASSERT_EQ(shown.For(v), Extensions::ToLength(v)) << "value " << v;
    }
}

TEST(ShownLengthTest, ACreepingRunReadsAsTheTextMadeAfresh) {
    // A run's score grows by a frame's run each time: metres, the switch to kilometres, and on.
    for (const float step : {0.1f, 0.137f, 0.61f}) {
        SCOPED_TRACE(step);
        std::vector<float> values;
        for (float v = 0; v < 12000; v += step) values.push_back(v);
        ExpectSameTexts(values);
    }
}

TEST(ShownLengthTest, ValuesAtTheRoundingEdgesAndAwayFromThem) {
    // Each edge approached and left float by float: half a metre, 999.5 m, the step to kilometres
    // (equal to a unit's size stays in the smaller), half a hundredth of a kilometre, and far out.
    std::vector<float> values;
    for (const float edge : {5.0f, 15.0f, 9995.0f, 10000.0f, 10050.0f, 123455.0f, 1e6f, 123456.7f * 10}) {
        float v = edge;
        for (int i = 0; i < 40; ++i) v = std::nextafter(v, 0.0f);
        for (int i = 0; i < 80; ++i, v = std::nextafter(v, 2 * edge)) values.push_back(v);
    }
    ExpectSameTexts(values);
}

TEST(ShownLengthTest, JumpsNegativesAndNonNumbers) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    ExpectSameTexts({0, 7, 0, -0.0f, -4, -5, -50, 1e-40f, -1e-40f, 10010, 10, 10010, 1e9f, 1e30f, inf, -inf, nan,
                     nan, 3, 3, 123456, 123456, 9999.9f, 10000, 4e7f, 4e7f + 8});
}

}  // namespace
