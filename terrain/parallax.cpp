#include "terrain/parallax.hpp"

#include "platform/core/transform.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/camera.hpp"

namespace Tolvane::TerrainGeneration {

void Parallax::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Factor", m_Factor, platform::Limits{-10, 10});
    f.Field("m_Lead", m_Lead, platform::Limits{-1e4, 1e4});
    f.Field("m_Art", m_Art, platform::Required);
}

// Placed in the middle of a frame, a copy is lined up before it is first drawn.
void Parallax::Start() { Follow(); }

// After every Update, so the camera has made this frame's step.
void Parallax::LateUpdate() { Follow(); }

void Parallax::Follow() {
    platform::Transform* art = m_Art.Get();
    const platform::Camera* camera = platform::Camera::Main();
    if (!art || !camera) return;
    const platform::Vector3 local = art->LocalPosition();
    const float x = Offset(m_Factor, m_Lead, camera->transform().Position().x, transform().Position().x);
    // An unchanged position is not written, so a still camera leaves the art's transform alone.
    if (local.x != x) art->SetLocalPosition({x, local.y, local.z});
}

}  // namespace Tolvane::TerrainGeneration
