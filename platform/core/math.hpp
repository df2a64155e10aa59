// Vectors, colours and the small numeric helpers the game's motion code is written with.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

// A plain value type: arithmetic returns a new vector, and only the compound assignments change
// one in place. A default-made vector is zero, which Normalized uses as its fallback.
struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Zero is not checked: a float division by it gives infinity or NaN, so test a length before
    // dividing by it.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }

    // Enough for comparing lengths without a square root, as ClampMagnitude does. The square
    // overflows to infinity once a component passes about 1.8e19.
    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Gives the zero vector when the length is 1e-5 or less, so a result of length one must not be
    // assumed.
    Vector2 Normalized() const;

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 Up() { return {0, 1}; }
    static constexpr Vector2 Down() { return {0, -1}; }
    static constexpr Vector2 Right() { return {1, 0}; }
    static constexpr Vector2 Left() { return {-1, 0}; }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Widening is implicit and narrowing explicit, because narrowing loses z. A call that mixes
    // both types, such as Distance of a Vector2 and a Vector3, therefore takes the Vector3
    // overload with z = 0 for the first.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: widening like the engine's own vectors
    constexpr explicit operator Vector2() const { return {x, y}; }
    constexpr Vector2 XY() const { return {x, y}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector3 Normalized() const;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

/// Approximate equality: squared distance below 1e-10, as the engine's vector comparison does.
bool operator==(Vector2 a, Vector2 b);
// Closeness does not carry over: a may equal b and b equal c while a and c differ. A vector
// holding a NaN or an infinity does not even equal itself, as the difference is NaN.
bool operator==(Vector3 a, Vector3 b);

/// Colour with straight (not premultiplied) alpha, components in [0, 1].
struct Color {
    // The default is opaque white. The range is a convention: the constructors do not clamp.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // Compares the components exactly, unlike the vectors.
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

namespace Mathf {

// The smallest positive float, a subnormal. Adding it to an ordinary value changes nothing, so it
// does not work as a rounding tolerance.
inline constexpr float Epsilon = 1.401298e-45f;

// Expects lo <= hi. A NaN fails both comparisons and comes back unchanged.
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Zero counts as positive, so the result is never 0.
constexpr float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
/// Linear interpolation with t clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Lands exactly on target once the gap is within maxDelta; a negative maxDelta moves away from it.
float MoveTowards(float current, float target, float maxDelta);
/// std::fmod(x, y) to the last bit, for y > 0, several times cheaper while x / y is under 2^52.
double Remainder(double x, double y);

/// Critically damped smoothing towards target. `velocity` is the caller's rate state, read and written.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);

}  // namespace Mathf

// As with the scalar form, t is clamped, so the result does not run past either end: t = 1.5 gives
// the same as t = 1.
Vector2 Lerp(Vector2 a, Vector2 b, float t);
Vector3 Lerp(Vector3 a, Vector3 b, float t);
// Steps along the straight line to target, so the distance covered is the same in any direction.
Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
// Shortens a longer vector and keeps its direction; a shorter one comes back unchanged.
Vector2 ClampMagnitude(Vector2 v, float maxLength);
Vector3 ClampMagnitude(Vector3 v, float maxLength);
float Distance(Vector2 a, Vector2 b);
float Distance(Vector3 a, Vector3 b);
// Keep velocity between calls and pass the same variable for the same motion: each axis reads its
// rate from it and writes the new one back.
Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                   float maxSpeed = INFINITY);

}  // namespace platform
