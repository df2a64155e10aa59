/*
 * Keeps entries sorted by sequence, so additions and removals both find their place through the
 * same lower-bound search. Removal only nulls the entry's component and counts a gap, which leaves
 * indices steady during a walk. Re-adding the same sequence fills that gap, and `CloseGaps` erases
 * the rest when the next walk begins.
 */
#include "platform/core/call_list.hpp"

#include <algorithm>

#include "platform/core/block_pool.hpp"

namespace platform {

std::size_t CallList::LowerBound(std::uint64_t sequence) const {
    // Most additions are the newest component: look at the end first.
    if (m_entries.empty() || m_entries.back().sequence < sequence) return m_entries.size();
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), sequence,
                                     [](const Entry& e, std::uint64_t s) { return e.sequence < s; });
    return static_cast<std::size_t>(at - m_entries.begin());
}

void CallList::Add(Component* c, std::uint64_t sequence) {
    const std::size_t at = LowerBound(sequence);
    if (at < m_entries.size() && m_entries[at].sequence == sequence) {
        // Its gap is still there: back in its place, and a walk that has passed it does not return.
        if (!m_entries[at].component) {
            m_entries[at].component = c;
            --m_gaps;
        }
        return;
    }
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), Entry{sequence, c});
    // An entry inserted before the one being called pushes it along. With the cursor at 2 and an
    // insertion at 1, the current entry moves to 3; without the step, the walk's next turn would
    // call the same component again.
    if (m_walking && sequence <= m_atSequence) ++m_cursor;
}

void CallList::Remove(std::uint64_t sequence) {
    const std::size_t at = LowerBound(sequence);
    // A gap counts as already removed, so a second removal cannot raise `m_gaps` twice.
    if (at == m_entries.size() || m_entries[at].sequence != sequence || !m_entries[at].component) return;
    m_entries[at].component = nullptr;
    ++m_gaps;
}

void CallList::CloseGaps() {
    if (m_gaps == 0) return;
    std::erase_if(m_entries, [](const Entry& e) { return e.component == nullptr; });
    m_gaps = 0;
}

void CallList::Clear() {
    m_entries.clear();
    m_gaps = 0;
}

void CallList::KeepRoom() { detail::KeepRoom(m_entries); }

std::vector<Component*> CallList::Due() const {
    std::vector<Component*> due;
    for (const Entry& e : m_entries)
        if (e.component) due.push_back(e.component);
    return due;
}

}  // namespace platform
