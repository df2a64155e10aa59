/*
 * Keeps started coroutines in a list and resumes each one when the wait recorded in its promise is
 * over. A `co_await` writes the kind of wait and its deadline, frame or condition into the
 * promise, and the two resume passes read it back, one for end-of-frame waits and one for the
 * rest. A routine that ends or is stopped leaves a null slot, so positions hold while a pass walks
 * the list by index; `Compact` closes the gaps after the pass.
 */
#include "platform/core/routine.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/core/component.hpp"
#include "platform/core/log.hpp"
#include "platform/core/time.hpp"

namespace platform {

namespace {
// Sums of frame times drift by a few ulps; a wait of 0.1 s must end on the sixth 1/60 s frame.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// Rethrows to learn the error's type. Returning normally takes the coroutine to its final suspend,
// so `Resume` sees it done and frees it, and the other routines go on.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log(std::string("A routine stopped on an error: ") + e.what());
    } catch (...) {
        Log("A routine stopped on an unknown error");
    }
}

// Deadlines are absolute: a 0.5 s wait begun at game time 10.0 stores 10.5.
void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = kind;
    switch (kind) {
        case WaitKind::ScaledSeconds: p.until = Time::GameTimeExact() + seconds; break;
        case WaitKind::RealSeconds: p.until = Time::RealtimeExact() + seconds; break;
        case WaitKind::NextFrame: p.frame = Time::FrameCount(); break;
        case WaitKind::Condition: p.condition = std::move(condition); break;
        case WaitKind::EndOfFrame:
        case WaitKind::None: break;
    }
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::KeepRoom() { detail::KeepRoom(m_entries); }

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    auto handle = routine.Take();
    if (!handle) return {};
    auto entry = std::make_unique<Entry>();
    entry->handle = handle;
    entry->owner = owner;
    if (owner) entry->ownerLife = static_cast<const Object*>(owner)->LifeToken();
    entry->id = m_nextId++;
    // Copied before the first run, which may finish the routine and free its entry.
    const RoutineId id{entry->id};
    m_entries.push_back(std::move(entry));
    Resume(m_entries.size() - 1);  // a started routine runs at once up to its first wait
    return id;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : m_entries) {
        if (!e || e->id != id.value) continue;
        // A coroutine may be destroyed only while suspended, so one that stops itself is just
        // marked, and `Resume` destroys it at its next suspension.
        if (e->running) {
            e->stopRequested = true;
        } else {
            e->handle.destroy();
            e.reset();
            m_dirty = true;
        }
        return;
    }
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    for (auto& e : m_entries) {
        if (!e || e->owner != owner) continue;
        if (e->running) {
            e->stopRequested = true;
        } else {
            e->handle.destroy();
            e.reset();
            m_dirty = true;
        }
    }
}

bool RoutineScheduler::IsReady(const Entry& e) const {
    const auto& p = e.handle.promise();
    switch (p.wait) {
        case WaitKind::ScaledSeconds: return Time::GameTimeExact() + kTimeSlack >= p.until;
        case WaitKind::RealSeconds: return Time::RealtimeExact() + kTimeSlack >= p.until;
        // Strictly later, so a wait begun in frame 7 cannot end before frame 8.
        case WaitKind::NextFrame: return Time::FrameCount() > p.frame;
        case WaitKind::Condition: return !p.condition || p.condition();
        case WaitKind::EndOfFrame: return false;
        case WaitKind::None: return true;
    }
    return false;
}

void RoutineScheduler::Resume(std::size_t index) {
    Entry* e = m_entries[index].get();
    e->running = true;
    e->handle.promise().wait = WaitKind::None;
    e->handle.resume();
    // The vector may have grown while the routine ran; find the entry again by position.
    e = m_entries[index].get();
    e->running = false;
    if (e->handle.done() || e->stopRequested) {
        e->handle.destroy();
        m_entries[index].reset();
        m_dirty = true;
    }
}

void RoutineScheduler::ResumeWaiting() {
    // The size is read anew each time, so routines started during the pass are visited too.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry* e = m_entries[i].get();
        if (!e || e->running || e->handle.promise().wait == WaitKind::EndOfFrame) continue;
        // The shared life token can outlive the owner; a routine whose owner is gone is dropped
        // without running again.
        if (e->ownerLife && !e->ownerLife->alive) {
            e->handle.destroy();
            m_entries[i].reset();
            m_dirty = true;
            continue;
        }
        if (IsReady(*e)) Resume(i);
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    const std::size_t count = m_entries.size();  // end-of-frame waits begun now wait for the next frame
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = m_entries[i].get();
        if (!e || e->running || e->handle.promise().wait != WaitKind::EndOfFrame) continue;
        Resume(i);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    if (!m_dirty) return;
    std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) { return !e; });
    m_dirty = false;
}

void RoutineScheduler::Clear() {
    // An entry holds a bare handle, so clearing the list alone would not free the coroutine's
    // frame.
    for (auto& e : m_entries) {
        if (e && !e->running) e->handle.destroy();
    }
    m_entries.clear();
    m_dirty = false;
}

// Skips slots emptied since the last `Compact`: three entries with one just stopped count as 2.
std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e != nullptr; }));
}

}  // namespace platform
