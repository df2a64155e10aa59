#include "platform/anim/animation_service.hpp"

#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"

namespace platform {

void AnimationService::AfterLateUpdate() {
    // Events may enable, disable or destroy animators mid-pass: step a copy, and only the live.
    const auto& live = Animator::Live();
    m_pass.assign(live.begin(), live.end());
    const float scaled = Time::DeltaTime();
    const float unscaled = Time::UnscaledDeltaTime();
    for (const Ref<Animator>& ref : m_pass) {
        Animator* animator = ref.Get();
        if (!animator || !animator->IsActiveAndEnabled()) continue;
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
