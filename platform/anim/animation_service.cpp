#include "platform/anim/animation_service.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_service.hpp"

namespace platform {
namespace {

/// What the main camera shows, widened to hold its view at the camera's turn; none without a camera.
std::optional<AnimatorView> MainView() {
    const Camera* camera = Camera::Main();
    if (!camera) return std::nullopt;
    const Transform& t = camera->transform();
    const float radians = t.Rotation() * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::fabs(std::cos(radians)), sn = std::fabs(std::sin(radians));
    const float halfHeight = camera->OrthographicSize();
    const float halfWidth = halfHeight * camera->Aspect();
    const Vector3 at = t.Position();
    return AnimatorView{{at.x, at.y}, {cs * halfWidth + sn * halfHeight, sn * halfWidth + cs * halfHeight}};
}

}  // namespace

void AnimationService::AfterLateUpdate() {
    // Events may enable, disable or destroy animators mid-pass: step a copy, and only the live.
    const auto& live = Animator::Live();
    // Room grows as a push would grow it, not to the exact count of each frame that sets a new high.
    if (m_pass.capacity() < live.size()) m_pass.reserve(2 * live.size());
    m_pass.assign(live.begin(), live.end());
    const std::uint64_t departures = Animator::Departures();
    const float scaled = Time::DeltaTime();
    const float unscaled = Time::UnscaledDeltaTime();
    // A step's own clock advance takes the time in this form.
    const double scaledStep = std::max(0.0f, scaled);
    const double unscaledStep = std::max(0.0f, unscaled);
    // After LateUpdate the camera has made this frame's move: what it shows now is what is drawn. A frame
    // the renderer will not draw shows nothing, so poses that only show wait for one that is drawn.
    if (!m_lookedForRenderer) {
        const Engine* engine = Engine::Current();
        m_renderer = engine ? engine->GetService<RenderService>() : nullptr;
        m_lookedForRenderer = true;
    }
    const std::optional<AnimatorView> view =
        !m_renderer || m_renderer->DrawsThisFrame() ? MainView() : std::optional(AnimatorView::Nothing());
    const AnimatorView* shown = view ? &*view : nullptr;
    for (const Animator::Listed& entry : m_pass) {
        Animator* animator = entry.animator;
        if (Animator::Departures() != departures) {
            // One left the list: this one may be destroyed, so only the list may be asked about it. One
            // not listed is disabled or gone; one listed where another was has another order.
            if (std::find_if(live.begin(), live.end(), [&](const Animator::Listed& l) {
                    return l.animator == animator && l.order == entry.order;
                }) == live.end())
                continue;
            if (!animator->IsActiveAndEnabled()) continue;
        }
        // While none has left the list, every one of the pass is still listed: enabled, on an active object.
        if (animator->Doze(scaledStep, unscaledStep, shown)) continue;
        const AnimatorController* controller = animator->Controller();
        if (!controller) continue;
        animator->Step(controller->UnscaledTime() ? unscaled : scaled, animator->Poses(shown));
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
