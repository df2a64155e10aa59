// The animation service: steps every live animator once a frame, after LateUpdate, and registers the
// animation types (the Animator component and the "animations" asset kind).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/core/engine.hpp"

namespace platform {

class RenderService;

class AnimationService final : public Service {
public:
    /// Steps the live animators in creation order, each by the frame's scaled time, or its unscaled
    /// time when its controller asks for it; those culled out of the main camera's view skip their pose,
    /// and so do all culled ones in a frame the engine's renderer does not draw (a headless run's). In
    /// such a frame the others put their poses off until something looks, and sleepers rest.
    void AfterLateUpdate() override;

private:
    // The engine's renderer, asked whether it draws the frame; none (a tool, a test) counts as drawing.
    const RenderService* m_renderer = nullptr;
    bool m_lookedForRenderer = false;
};

/// Registers "Animator" with the type registry and the "animations" asset kind with the loader.
void RegisterAnimationTypes();

}  // namespace platform
