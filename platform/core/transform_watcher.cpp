/*
 * Keeps a transform's watchers in a linked list threaded through the watchers themselves, so
 * watching allocates nothing.
 */
#include "platform/core/transform_watcher.hpp"

#include "platform/core/transform.hpp"

namespace platform {

void TransformWatcher::Watch(const Transform& transform) {
    if (m_watching == &transform) return;
    Unwatch();
    m_watching = &transform;
    m_next = transform.m_watchers;
    transform.m_watchers = this;
}

void TransformWatcher::Unwatch() {
    if (!m_watching) return;
    // Walks the links rather than the watchers, so removing the head needs no case of its own.
    for (TransformWatcher** link = &m_watching->m_watchers; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
    m_watching = nullptr;
    m_next = nullptr;
}

}  // namespace platform
