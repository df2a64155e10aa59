/*
 * Holds the single event tap shared by all threads; null means none.
 */
#include "platform/core/event.hpp"

namespace platform {
namespace {
std::atomic<EventTap> g_tap{nullptr};
}

void SetEventTap(EventTap tap) { g_tap.store(tap); }
EventTap CurrentEventTap() { return g_tap.load(std::memory_order_relaxed); }

}  // namespace platform
