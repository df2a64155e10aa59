#include "platform/anim/animation_service.hpp"

#include <algorithm>

#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {

void AnimationService::AfterLateUpdate() {
    // Events may enable, disable or destroy animators mid-pass: step a copy, and only the live.
    const auto& live = Animator::Live();
    m_pass.clear();
    for (Animator* animator : live) m_pass.push_back({animator, animator->Order()});
    const std::uint64_t departures = Animator::Departures();
    const float scaled = Time::DeltaTime();
    const float unscaled = Time::UnscaledDeltaTime();
    for (const Entry& entry : m_pass) {
        Animator* animator = entry.animator;
        if (Animator::Departures() != departures) {
            // One left the list: this one may be destroyed, so only the list may be asked about it. One
            // not listed is disabled or gone; one listed where another was has another order.
            if (std::find(live.begin(), live.end(), animator) == live.end() ||
                animator->Order() != entry.order)
                continue;
        }
        if (!animator->IsActiveAndEnabled()) continue;
        const AnimatorController* controller = animator->Controller();
        if (!controller) continue;
        animator->Step(controller->UnscaledTime() ? unscaled : scaled);
    }
    m_pass.clear();
}

void RegisterAnimationTypes() {
    TypeRegistry::Global().Register<Animator>("Animator");
    RegisterAssetKind("animations",
                      [](const std::string& fullPath, std::string& error) -> std::unique_ptr<Object> {
                          return AnimatorController::Load(fullPath, error);
                      });
}

}  // namespace platform
