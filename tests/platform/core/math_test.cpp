// The numeric helpers the motion code relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/core/math.hpp"

namespace {

using namespace platform;

// The critically damped step written out, to check the engine's smoothing against it frame by frame.
float Reference(float c, float g, float& r, float smoothTime, float dt) {
    // The floor keeps 2 / T finite. The case with a smooth time of 0 relies on it: T is 0.0001, w
    // is 20000 and x at 60 frames a second is about 333.
    const float T = std::max(0.0001f, smoothTime);
    const float w = 2 / T;
    const float x = w * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float d = c - g;
    const float t = (r + w * d) * dt;
    // The order matters: t was taken from the old rate, and the new rate is formed before the
    // overshoot check may zero it.
    r = (r - w * t) * e;
    float result = g + (d + t) * e;
    // A step past the goal lands on it and stops. The second half also takes equality, so a value
    // that starts on its goal, as in 3 to 3, ends with a rate of exactly 0.
    if ((g - c > 0 && result > g) || (g - c <= 0 && result <= g)) {
        result = g;
        r = 0;
    }
    return result;
}

TEST(MathTest, SmoothDampFollowsTheCriticallyDampedStep) {
    struct Case {
        float from, to, smoothTime, dt;
        int frames;
    } cases[] = {
        {5, 8, 5, 1.0f / 60, 600}, {8, 5, 5, 1.0f / 60, 60}, {0, 1, 0, 1.0f / 60, 3}, {3, 3, 1, 0.02f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " over " << c.smoothTime);
        float v = c.from, rate = 0, ref = c.from, refRate = 0;
        for (int i = 0; i < c.frames; ++i) {
            // Each side carries its own value and rate from frame to frame, so a small difference
            // in one step would build up instead of being reset.
            v = Mathf::SmoothDamp(v, c.to, rate, c.smoothTime, c.dt);
            ref = Reference(ref, c.to, refRate, c.smoothTime, c.dt);
            ASSERT_FLOAT_EQ(v, ref) << "frame " << i;
            ASSERT_FLOAT_EQ(rate, refRate) << "frame " << i;
        }
    }
}

TEST(MathTest, StepsAndClamps) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    // Only 1 is left of a step of 3, so the result stops at 10 instead of reaching 12.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10) << "interpolation is clamped";
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1), 0);
    // The way is 5 long, so a step of 1 covers a fifth of it: (0.6, 0.8, 0). The step of 6 below
    // is longer than the way and ends on the target.
    EXPECT_TRUE(MoveTowards(Vector3(0, 0, 0), Vector3(3, 4, 0), 1) == Vector3(0.6f, 0.8f, 0));
    EXPECT_TRUE(MoveTowards(Vector3(0, 0, 0), Vector3(3, 4, 0), 6) == Vector3(3, 4, 0));
    EXPECT_TRUE(ClampMagnitude(Vector2(3, 4), 1) == Vector2(0.6f, 0.8f));
    // Length 0.5 is under the limit, so the vector is not stretched to 1.
    EXPECT_TRUE(ClampMagnitude(Vector2(0.3f, 0.4f), 1) == Vector2(0.3f, 0.4f));
    EXPECT_FLOAT_EQ(Distance(Vector2(0, 0), Vector2(3, 4)), 5);
}

TEST(MathTest, VectorEqualityIsApproximate) {
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1 + 5e-6f, 2, 3)) << "squared distance 2.5e-11 is below 1e-10";
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1 + 2e-5f, 2, 3)) << "squared distance 4e-10 is not";
}

// Animators wrap clip time with it every frame: any bit of difference from fmod would move a pose.
TEST(MathTest, RemainderIsFmodToTheLastBit) {
    // A fixed seed makes a failing pair come up again on the next run.
    std::mt19937_64 random(7);
    const double periods[] = {0.1, 0.22, 0.5, 0.6, 1.6, 40, 1.0 / 3, 1e-3, 7e5};
    auto same = [](double x, double y) {
        const double want = std::fmod(x, y), got = Mathf::Remainder(x, y);
        // Comparing bytes tells -0.0 from 0.0, which == would not. NaNs are matched by kind, since
        // their bits may differ.
        return std::memcmp(&want, &got, sizeof want) == 0 || (std::isnan(want) && std::isnan(got));
    };
    for (double y : periods) {
        std::uniform_real_distribution<double> passes(0, 1e6);
        for (int i = 0; i < 20000; ++i) {
            const double x = passes(random) * y;
            ASSERT_TRUE(same(x, y)) << x << " mod " << y;
            // Next to a whole number of periods, where the rounded quotient is most often wrong.
            const double whole = std::floor(x / y) * y;
            // One double below a multiple the remainder can be almost y, and at it almost 0, so a
            // quotient off by one shows up here.
            for (double near : {whole, std::nextafter(whole, 0.0), std::nextafter(whole, 1e300)})
                ASSERT_TRUE(same(near, y)) << near << " mod " << y;
        }
    }
    // The odd inputs: fmod gives NaN for an infinite x or a zero y, returns a finite x unchanged
    // for an infinite y, and keeps the sign of -0.0. 1e300 over 1e-300 overflows the quotient
    // itself.
    const double inf = INFINITY, nan = NAN;
    for (double x : {0.0, -0.0, -1.5, 1e300, inf, -inf, nan, 0x1p60})
        for (double y : {0.5, 1e-300, 0.0, -2.0, inf, nan}) EXPECT_TRUE(same(x, y)) << x << " mod " << y;
}

}  // namespace
