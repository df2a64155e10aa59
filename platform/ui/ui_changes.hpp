// What tells the interface's kept layouts to look again: a count that moves whenever something they
// read may have changed, so a frame in which it stands still costs each of them one comparison.
#pragma once

#include <cstdint>

#include "platform/core/transform.hpp"

namespace platform {

class UiChanges {
public:
    /// Something a layout reads may have changed: a widget's or a group's setting, one switched on,
    /// off or destroyed, or a field written behind its setter's back (a script's set line).
    static void Note() { ++s_notes; }
    /// Moves with every note and with every change of a watched transform's children (the layout
    /// watches the objects it walks; their poses it follows by `Transform::WatchedPoseChanges`).
    /// Counted per thread, as scenes run.
    static std::uint64_t Count() { return s_notes + Transform::WatchedChildrenChanges(); }

private:
    static inline thread_local std::uint64_t s_notes = 0;
};

}  // namespace platform
