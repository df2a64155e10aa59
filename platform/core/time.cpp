/*
 * Advances a frame clock and holds the one pointer through which the static calls of Time reach
 * it. BeginFrame takes a fixed step or measures steady time, then adds the step, scaled, to the
 * game time. Until Use installs another clock, a fixed one at 60 frames a second answers.
 */
#include "platform/core/time.hpp"

#include <algorithm>

namespace platform {
namespace {
Clock g_defaultClock = Clock::Fixed(1.0 / 60.0);
Clock* g_clock = &g_defaultClock;
}  // namespace

Clock Clock::Fixed(double frameSeconds) {
    Clock c;
    c.frameSeconds = frameSeconds;
    c.real = false;
    return c;
}

Clock Clock::Real() {
    Clock c;
    // Here a ceiling, not a step: a frame that took 0.5 s moves the game 0.1 s at scale 1, while
    // realTime gains the full 0.5.
    c.frameSeconds = 1.0 / 10.0;
    c.real = true;
    return c;
}

void Clock::BeginFrame() {
    const bool first = !m_begun;
    if (m_begun) ++frameCount;
    m_begun = true;
    double dt = frameSeconds;
    if (real) {
        const auto now = std::chrono::steady_clock::now();
        if (first) {
            m_start = now;
            m_last = now;
            dt = 1.0 / 60.0;
        } else {
            dt = std::chrono::duration<double>(now - m_last).count();
            m_last = now;
        }
        realTime = std::chrono::duration<double>(now - m_start).count();
        // A stall (a dragged window, a debugger) must not throw the world forward in one frame.
        dt = std::min(dt, frameSeconds);
    } else {
        realTime += dt;
    }
    unscaledDeltaTime = static_cast<float>(dt);
    deltaTime = static_cast<float>(dt * timeScale);
    gameTime += static_cast<double>(deltaTime);
}

Clock& Time::Current() { return *g_clock; }

Clock* Time::Use(Clock* clock) {
    Clock* previous = g_clock;
    // Null brings the default clock back, so g_clock can be followed without a check.
    g_clock = clock ? clock : &g_defaultClock;
    return previous;
}

}  // namespace platform
