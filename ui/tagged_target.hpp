// The end screen's object that one control shows and hides, found by its tag and then kept, so that
// once hidden (and so no longer found by a tag lookup) it can still be shown again.
#pragma once

#include <string>

#include "platform/core/object.hpp"

namespace platform {
class GameObject;
class Scene;
}  // namespace platform

namespace Tolvane::UI {

class TaggedTarget {
public:
    explicit TaggedTarget(std::string tag) : m_tag(std::move(tag)) {}

    const std::string& Tag() const { return m_tag; }
    /// The kept object, or none (never found, or destroyed since).
    platform::GameObject* Get() const { return m_target.Get(); }

    /// Without a kept object, looks for an active one carrying the tag in `scene` and keeps what it
    /// finds (which may be none, tried again next time).
    platform::GameObject* Find(const platform::Scene& scene);
    /// Finds the object if need be and activates (true) or deactivates it; without one, nothing.
    void SetEnable(const platform::Scene& scene, bool enable);

private:
    std::string m_tag;
    platform::Ref<platform::GameObject> m_target;
};

}  // namespace Tolvane::UI
