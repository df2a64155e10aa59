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
    // In a frame nobody sees, a pose is put off until something looks at what it moves.
    const bool drawn = !m_renderer || m_renderer->DrawsThisFrame();
    const std::optional<AnimatorView> view = drawn ? MainView() : std::optional(AnimatorView::Nothing());
    const AnimatorView* shown = view ? &*view : nullptr;
    // Events may enable, disable or destroy animators mid-pass: the pass steps a copy of the list, and
    // only the live.
    Animator::BeginPass(drawn, scaledStep, unscaledStep);
    Animator::Pass& pass = Animator::CurrentPass();
    const auto& live = Animator::Live();
    const std::uint64_t departures = Animator::Departures();
    // By index: an animator woken mid-pass joins the part still to come.
    while (pass.next < pass.entries.size()) {
        const Animator::Listed entry = pass.entries[pass.next++];
        pass.at = entry.order;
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
        if (animator->Doze(scaledStep, unscaledStep, shown)) {
            if (!drawn) animator->Rest();
            continue;
        }
        const AnimatorController* controller = animator->Controller();
        if (!controller) continue;
        using Mode = Animator::PoseMode;
        const Mode mode = !animator->Poses(shown) ? Mode::Skip
                          : drawn || !animator->CanDefer() ? Mode::Write
                                                           : Mode::Defer;
        animator->Step(controller->UnscaledTime() ? unscaled : scaled, mode);
    }
    Animator::EndPass();
}

void RegisterAnimationTypes() {
    TypeRegistry::Global().Register<Animator>("Animator");
    RegisterAssetKind("animations",
                      [](const std::string& fullPath, std::string& error) -> std::unique_ptr<Object> {
                          return AnimatorController::Load(fullPath, error);
                      });
}

}  // namespace platform
