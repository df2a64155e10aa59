// Told when a transform, or one above it, changes for the first time since it was last worked out: for
// a keeper of a copy of its pose (a physics body) that would rather not look at every transform it keeps.
#pragma once

namespace platform {

class Transform;

class TransformWatcher {
public:
    TransformWatcher() = default;
    TransformWatcher(const TransformWatcher&) = delete;
    TransformWatcher& operator=(const TransformWatcher&) = delete;

    /// A change after a look: reading the transform (its position, version...) is the next look. Changes
    /// made while it stays unread are not told again.
    virtual void TransformChanged() = 0;

    /// One transform at a time; watching another lets go of the first.
    void Watch(const Transform& transform);
    void Unwatch();
    const Transform* Watching() const { return m_watching; }

protected:
    ~TransformWatcher() { Unwatch(); }

private:
    friend class Transform;
    const Transform* m_watching = nullptr;
    TransformWatcher* m_next = nullptr;  // the transform's other watchers
};

}  // namespace platform
