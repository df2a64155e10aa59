/*
 * The scene is searched only while no live object is kept; SetEnable goes through the same lookup,
 * so the first call may resolve the tag.
 */
#include "ui/tagged_target.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"

namespace Tolvane::UI {

platform::GameObject* TaggedTarget::Find(const platform::Scene& scene) {
    if (!m_target) m_target = scene.FindWithTag(m_tag);
    return m_target.Get();
}

void TaggedTarget::SetEnable(const platform::Scene& scene, bool enable) {
    if (platform::GameObject* target = Find(scene)) target->SetActive(enable);
}

}  // namespace Tolvane::UI
