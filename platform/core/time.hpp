// Frame time, game time, real time and the global time scale.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

/// The clock behind `Time`. Real in a window; in headless runs and tests every frame lasts a fixed
/// time and the real-time clock is simulated, so that a run can be repeated exactly.
class Clock {
public:
    static Clock Fixed(double frameSeconds);
    static Clock Real();

    /// Moves to the next frame: called once at the start of every frame.
    void BeginFrame();

    double frameSeconds = 1.0 / 60.0;  // the fixed frame time, or the longest real one allowed
    bool real = false;
    float timeScale = 1.0f;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    double gameTime = 0.0;
    double realTime = 0.0;
    std::int64_t frameCount = 0;  // 0 while loading and during the first frame
    float fixedDeltaTime = 1.0f / 60.0f;

private:
    bool m_begun = false;
    std::chrono::steady_clock::time_point m_start{};
    std::chrono::steady_clock::time_point m_last{};
};

class Time {
public:
    /// Scaled time of this frame, in seconds (0 while the time scale is 0).
    static float DeltaTime() { return Current().deltaTime; }
    static float UnscaledDeltaTime() { return Current().unscaledDeltaTime; }
    /// Scaled time since the start.
    static float GameTime() { return static_cast<float>(Current().gameTime); }
    static double GameTimeExact() { return Current().gameTime; }
    /// Real time since the start; it passes while the time scale is 0.
    static float RealtimeSinceStartup() { return static_cast<float>(Current().realTime); }
    static double RealtimeExact() { return Current().realTime; }
    static float TimeScale() { return Current().timeScale; }
    static void SetTimeScale(float scale) { Current().timeScale = scale < 0 ? 0 : scale; }
    static std::int64_t FrameCount() { return Current().frameCount; }
    static float FixedDeltaTime() { return Current().fixedDeltaTime; }

    static Clock& Current();
    /// Makes `clock` the clock behind `Time` (the engine does this); returns the previous one.
    static Clock* Use(Clock* clock);
};

}  // namespace platform
