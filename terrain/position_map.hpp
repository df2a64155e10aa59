// The generator's register of placed copies by exact position: one sorted array, no heap node per
// placement.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/math.hpp"
#include "terrain/position_key.hpp"

namespace Tolvane::TerrainGeneration {

/// A map from exact positions to `Value`, walked from left to right as `ExactPositionLess` orders
/// them. Pieces are placed at a growing x, so a placement lands at the end and a lookup of the newest
/// finds it at once; anything else is a binary search. Iterators and references last until the next
/// insertion or erasure.
template <class Value>
class ExactPositionMap {
public:
    using value_type = std::pair<platform::Vector3, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using const_reverse_iterator = typename std::vector<value_type>::const_reverse_iterator;

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const_reverse_iterator rbegin() const { return m_entries.rbegin(); }
    const_reverse_iterator rend() const { return m_entries.rend(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    /// Keeps the room, for the next run's placements.
    void clear() { m_entries.clear(); }

    iterator find(const platform::Vector3& key) {
        const iterator at = LowerBound(key);
        return at != m_entries.end() && !Less(key, at->first) ? at : m_entries.end();
    }
    const_iterator find(const platform::Vector3& key) const {
        return const_cast<ExactPositionMap&>(*this).find(key);
    }
    const Value& at(const platform::Vector3& key) const {
        const const_iterator it = find(key);
        if (it == m_entries.end()) throw std::out_of_range("ExactPositionMap::at: no entry at that position");
        return it->second;
    }
    /// Adds `value` under `key` unless the key is there already; as a map's, the bool says which.
    template <class V>
    std::pair<iterator, bool> emplace(const platform::Vector3& key, V&& value) {
        iterator at = LowerBound(key);
        if (at != m_entries.end() && !Less(key, at->first)) return {at, false};
        at = m_entries.emplace(at, key, std::forward<V>(value));
        return {at, true};
    }
    iterator erase(iterator at) { return m_entries.erase(at); }

private:
    static bool Less(const platform::Vector3& a, const platform::Vector3& b) { return ExactPositionLess{}(a, b); }
    /// The first entry not before `key`; the newest placement (the last entry) is tried first.
    iterator LowerBound(const platform::Vector3& key) {
        if (m_entries.empty() || Less(m_entries.back().first, key)) return m_entries.end();
        if (!Less(key, m_entries.back().first)) return m_entries.end() - 1;
        return std::lower_bound(m_entries.begin(), m_entries.end() - 1, key,
                                [](const value_type& entry, const platform::Vector3& k) { return Less(entry.first, k); });
    }

    std::vector<value_type> m_entries;
};

}  // namespace Tolvane::TerrainGeneration
