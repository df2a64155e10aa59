/*
 * Works out lengths, steps, blends and damped motion for scalars and vectors. Nothing is kept
 * between calls: the rate SmoothDamp needs lives in the caller's velocity. The functions that
 * divide by a length first deal with the case where it is zero or tiny.
 */
#include "platform/core/math.hpp"

#include <cmath>

namespace platform {

Vector2 Vector2::Normalized() const {
    const float m = Magnitude();
    return m > 1e-5f ? *this / m : Vector2{};
}

Vector3 Vector3::Normalized() const {
    const float m = Magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
}

bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 1e-10f; }
bool operator==(Vector3 a, Vector3 b) { return (a - b).SqrMagnitude() < 1e-10f; }

namespace Mathf {

// The remainder of the true quotient is itself a double, so once the quotient n is right one fused
// multiply-add gives x - n y exactly; a quotient rounded from x / y is off by one at most.
double Remainder(double x, double y) {
    // Written as a negated test because a NaN fails every comparison and so ends up in fmod.
    if (!(x >= 0 && y > 0 && x / y < 0x1p52)) return std::fmod(x, y);  // signs, too many periods, NaN
    if (x < y) return x;
    const double q = x / y;
    double n = std::floor(q);
    double r = std::fma(-n, y, x);
    // The division can round up to a whole number, which puts floor one too high and makes r
    // negative; giving one period back brings r into [0, y). For 7.5 and 2 no correction is
    // needed: n = 3, r = 1.5.
    if (r < 0) {
        n -= 1;
        r = std::fma(-n, y, x);
    } else if (r >= y) {
        n += 1;
        r = std::fma(-n, y, x);
    }
    return r;
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself avoids overshoot and rounding error in the last step.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // Keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // Aims at a nearer point when the gap was clamped: from 0 to 10 with maxSpeed 5 and smoothTime
    // 0.2, change becomes -1 and the target 1.
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // True when the result has passed the real target, from either side: going from 0 to 10, a
    // result of 10.2 is pulled back to 10.
    if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
        result = originalTarget;
        velocity = (result - originalTarget) / deltaTime;
    }
    return result;
}

}  // namespace Mathf

Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}

Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
}

Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    const Vector2 d = target - current;
    const float dist = d.Magnitude();
    // The zero test matters for a negative step, which fails the first test and would then divide
    // by zero.
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + d / dist * maxDistanceDelta;
}

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float dist = d.Magnitude();
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + d / dist * maxDistanceDelta;
}

Vector2 ClampMagnitude(Vector2 v, float maxLength) {
    const float sq = v.SqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    // sq cannot be zero here, since it failed the test above. (3, 4) limited to 2 becomes (1.2,
    // 1.6).
    return v / std::sqrt(sq) * maxLength;
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    const float sq = v.SqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    return v / std::sqrt(sq) * maxLength;
}

float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }

// Each axis is damped on its own, so maxSpeed limits the axes separately and not the speed along a
// diagonal.
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
    return {Mathf::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            Mathf::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
            Mathf::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

}  // namespace platform
