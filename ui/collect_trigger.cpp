/*
 * Starts the collect animation through the owner's Animator, looked up afresh on each call.
 */
#include "ui/collect_trigger.hpp"

#include "platform/anim/animator.hpp"
#include "platform/core/component.hpp"

namespace Tolvane::UI {

void SetCollectTrigger(const platform::Component& owner) {
    if (auto* animator = owner.GetComponent<platform::Animator>()) animator->SetTrigger(COLLECT_TRIGGER);
}

}  // namespace Tolvane::UI
