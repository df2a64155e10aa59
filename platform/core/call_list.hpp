// The components one per-frame moment calls (Update or LateUpdate), in creation order, holding only
// those due a call: live, started and not taken out of the frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Component;

/// Kept sorted by creation sequence, so that a walk touches only the components it calls. The scene
/// adds a component when it becomes due a call and removes it when it stops being due. A removal
/// leaves a gap, so that a walk under way keeps its place and one taken out and put back within a
/// frame gets no second turn; gaps close before the next walk.
class CallList {
public:
    /// Due from now: called later in a walk under way when its place is still to come, else from the
    /// next walk. Adding one already due changes nothing.
    void Add(Component* c, std::uint64_t sequence);
    /// Not due any more; a walk under way skips it.
    void Remove(std::uint64_t sequence);
    /// Calls `call(component)` for each one due, in order; `call` may add and remove.
    template <class Call>
    void Walk(Call&& call);

    void Clear();
    /// Grows the storage ahead of need (see `detail::KeepRoom`).
    void KeepRoom();
    /// The components due a call, in order.
    std::vector<Component*> Due() const;

private:
    struct Entry {
        std::uint64_t sequence;
        Component* component;  // null: a gap
    };

    void CloseGaps();
    /// The first entry whose sequence is not below `sequence`.
    std::size_t LowerBound(std::uint64_t sequence) const;

    std::vector<Entry> m_entries;
    std::size_t m_gaps = 0;
    std::size_t m_cursor = 0;        // where a walk is
    std::uint64_t m_atSequence = 0;  // and the sequence of the one it is at
    bool m_walking = false;
    static constexpr std::size_t kAhead = 3;
};

template <class Call>
void CallList::Walk(Call&& call) {
    CloseGaps();
    m_walking = true;
    // Members, not locals: an addition in the middle moves the rest along, and the cursor with them.
    for (m_cursor = 0; m_cursor < m_entries.size(); ++m_cursor) {
        // The components lie all over the heap: ask for those a few turns ahead while this one runs,
        // so that reaching each one's class does not stall the walk.
        if (m_cursor + kAhead < m_entries.size()) {
            const char* ahead = reinterpret_cast<const char*>(m_entries[m_cursor + kAhead].component);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        const Entry e = m_entries[m_cursor];
        if (!e.component) continue;
        m_atSequence = e.sequence;
        call(e.component);
    }
    m_walking = false;
}

}  // namespace platform
