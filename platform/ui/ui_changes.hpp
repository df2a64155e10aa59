// What tells the interface's kept layouts to look again: a count that moves whenever something they
// read may have changed, so a frame in which it stands still costs each of them one comparison.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/transform.hpp"

namespace platform {

class Component;

class UiChanges {
public:
    /// Something a layout reads may have changed: a widget or a group switched on, off or destroyed, or
    /// a field written behind its setter's back (a script's set line).
    static void Note() { ++s_notes; }
    /// A setting of `who` (a widget's or a group's) was written through its setter: an animated page
    /// fades by these every frame. Whoever kept up with the count learns whose, as with poses.
    static void NoteSetting(const Component* who) {
        s_recentSettings[s_settings++ % kRecentSettings] = who;
        ++s_notes;
    }
    /// Moves with every note (settings included) and with every change of a watched transform's
    /// children (the layout watches the objects it walks; their poses it follows by
    /// `Transform::WatchedPoseChanges`). Counted per thread, as scenes run.
    static std::uint64_t Count() { return s_notes + Transform::WatchedChildrenChanges(); }
    /// The notes of settings alone, and whose setting note number `note` (counted from 0) was, for one
    /// of the last `kRecentSettings`.
    static constexpr std::size_t kRecentSettings = 8;
    static std::uint64_t Settings() { return s_settings; }
    static const Component* RecentSetting(std::uint64_t note) { return s_recentSettings[note % kRecentSettings]; }

private:
    static inline thread_local std::uint64_t s_notes = 0;
    static inline thread_local std::uint64_t s_settings = 0;
    static inline thread_local const Component* s_recentSettings[kRecentSettings] = {};
};

}  // namespace platform
