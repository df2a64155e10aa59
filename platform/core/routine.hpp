// Resumable routines (C++20 coroutines) run by the scene on the main thread, and the waits they use.
#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/block_pool.hpp"
#include "platform/core/object.hpp"

namespace platform {

class Component;

enum class WaitKind : std::uint8_t { None, ScaledSeconds, RealSeconds, NextFrame, EndOfFrame, Condition };

/// The return type of a routine: `Routine Load() { co_await WaitForSecondsRealtime(3); ... }`.
/// A routine does nothing until it is started with `Component::StartRoutine`.
class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;           // game or real time at which a timed wait ends
        std::int64_t frame = 0;     // frame in which a next-frame wait began
        std::function<bool()> condition;

        // A frame per start: recycled, as some routines start every few frames.
        static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::PoolFree(frame, size); }

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Release();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Routine() { Release(); }

    Handle Take() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    void Release() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits for scaled seconds: frozen while the time scale is 0.
inline detail::WaitAwaiter WaitForSeconds(float seconds) { return {WaitKind::ScaledSeconds, seconds, {}}; }
/// Waits for real seconds: passes while the time scale is 0.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
/// Waits until the routine phase of the next frame.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
/// Waits until the end of this frame, after drawing.
inline detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
/// Waits until `condition` holds; it is tested once per frame.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {WaitKind::Condition, 0, std::move(condition)};
}

/// A result that another thread (a download, say) fills in; a routine waits for it with `WaitFor`.
template <class T>
class AsyncResult {
public:
    AsyncResult() : m_state(std::make_shared<State>()) {}
    bool IsReady() const { return m_state->ready.load(std::memory_order_acquire); }
    const T& Get() const { return m_state->value; }
    void Set(T value) {
        m_state->value = std::move(value);
        m_state->ready.store(true, std::memory_order_release);
    }

private:
    struct State {
        std::atomic<bool> ready{false};
        T value{};
    };
    std::shared_ptr<State> m_state;
};

template <class T>
detail::WaitAwaiter WaitFor(AsyncResult<T> result) {
    return WaitUntil([result] { return result.IsReady(); });
}

/// Identifies one started routine, to stop it.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

/// Holds every started routine and resumes each when its wait is over. Owned by the scene.
class RoutineScheduler {
public:
    ~RoutineScheduler();

    RoutineId Start(Component* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAllOf(const Component* owner);
    /// Resumes routines whose timed, next-frame or condition wait is over.
    void ResumeWaiting();
    /// Resumes routines waiting for the end of the frame.
    void ResumeEndOfFrame();
    void Clear();
    std::size_t Count() const;
    /// Grows the list of routines ahead of need, so that starting a few more later takes no memory.
    void KeepRoom();

private:
    struct Entry {
        Routine::Handle handle;
        const Component* owner;
        std::shared_ptr<Object::Life> ownerLife;
        std::uint64_t id;
        bool running = false;
        bool stopRequested = false;
        static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
        static void operator delete(void* entry, std::size_t size) noexcept { detail::PoolFree(entry, size); }
    };
    void Resume(std::size_t index);
    void Compact();
    bool IsReady(const Entry& e) const;

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::uint64_t m_nextId = 1;
    bool m_dirty = false;
};

}  // namespace platform
