/*
 * Steps the clock, services and scene through a frame in fixed order, and makes the newest engine
 * the current one. Destroys are processed last, after rendering and end-of-frame routines.
 */
#include "platform/core/engine.hpp"

namespace platform {
namespace {
Engine* g_engine = nullptr;
}

Engine::Engine(Clock clock) : m_clock(clock), m_previousClock(Time::Use(&m_clock)) {
    g_engine = this;
    m_scene.MakeActive();
}

Engine::~Engine() {
    Shutdown();
    // A newer engine may have taken the place; it stays current.
    if (g_engine == this) g_engine = nullptr;
    Time::Use(m_previousClock);
}

Engine* Engine::Current() { return g_engine; }

void Engine::RunFrame() {
    m_clock.BeginFrame();
    if (m_frameStart) m_frameStart();
    for (auto& s : m_services) s->BeginFrame();
    for (auto& s : m_services) s->Simulate();
    m_scene.RunStarts();
    m_scene.RunUpdates();
    m_scene.ResumeRoutines();
    m_scene.RunLateUpdates();
    for (auto& s : m_services) s->AfterLateUpdate();
    for (auto& s : m_services) s->Render();
    m_scene.ResumeEndOfFrame();
    m_scene.ProcessDestroys();
}

void Engine::Shutdown() {
    if (m_shutDown) return;
    // Set before any callback, so a nested call, or the destructor after an explicit shutdown,
    // returns at once.
    m_shutDown = true;
    m_scene.ApplicationQuit();
    m_scene.Clear();  // OnDestroy may still call on the services
    for (auto& s : m_services) s->Shutdown();
    m_services.clear();
}

}  // namespace platform
