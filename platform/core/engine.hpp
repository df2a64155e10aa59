// One running game: the clock, the scene and the engine services, stepped one frame at a time.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/assert.hpp"
#include "platform/core/scene.hpp"
#include "platform/core/time.hpp"

namespace platform {

/// An engine service (physics, input, drawing, sound, animation) hooked into the frame.
class Service {
public:
    virtual ~Service() = default;
    /// 1. Poll the platform: window, input.
    virtual void BeginFrame() {}
    /// 2. Physics: the fixed steps owed by the scaled time, and their messages.
    virtual void Simulate() {}
    /// 5. After LateUpdate: animators advance and fire their events.
    virtual void AfterLateUpdate() {}
    /// 6. Draw the frame.
    virtual void Render() {}
    /// Before the scene is torn down.
    virtual void Shutdown() {}
};

class Engine {
public:
    explicit Engine(Clock clock);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of the running game, or none.
    static Engine* Current();

    Scene& GetScene() { return m_scene; }
    Clock& GetClock() { return m_clock; }

    template <class T>
    T& AddService(std::unique_ptr<T> service) {
        ARDO_ASSERT(service != nullptr && "a service to add");
        T& ref = *service;
        m_services.push_back(std::move(service));
        return ref;
    }
    template <class T>
    T* GetService() const {
        for (const auto& s : m_services)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    /// Runs at the start of every frame, before the platform is polled (the headless script).
    void SetFrameStartHook(std::function<void()> hook) { m_frameStart = std::move(hook); }

    /// One whole frame, in the engine's order.
    void RunFrame();
    /// OnApplicationQuit for everything, then the scene is cleared and the services shut down.
    void Shutdown();

private:
    Clock m_clock;
    Clock* m_previousClock;
    Scene m_scene;
    std::vector<std::unique_ptr<Service>> m_services;
    std::function<void()> m_frameStart;
    bool m_shutDown = false;
};

}  // namespace platform
