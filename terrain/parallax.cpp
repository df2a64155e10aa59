#include "terrain/parallax.hpp"

#include "platform/core/log.hpp"
#include "platform/core/transform.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/camera.hpp"

namespace Tolvane::TerrainGeneration {

float Parallax::Offset(float factor, float lead, float cameraX, float rootX) {
    return platform::Transform::TrailX(factor, lead, cameraX, rootX);
}

void Parallax::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Factor", m_Factor, platform::Limits{-10, 10});
    f.Field("m_Lead", m_Lead, platform::Limits{-1e4, 1e4});
    f.Field("m_Art", m_Art, platform::Required);
}

// From the moment the copy is made, so it is never drawn before it trails.
void Parallax::OnEnable() { Trail(); }

// The drawing trails the art from its parent: art elsewhere would be measured from another x.
void Parallax::Trail() {
    platform::Transform* art = m_Art.Get();
    if (!art) return;
    if (art->Parent() != &gameObject().transform()) {
        platform::Log("Parallax on '" + gameObject().Name() + "': its art '" + art->DisplayName() +
            "' is not a child of its object, so it does not trail the camera");
        return;
    }
    art->SetCameraTrail(m_Factor, m_Lead);
}

// Left where it was last drawn: the trail's x for the camera of now becomes the art's own.
void Parallax::OnDisable() {
    platform::Transform* art = m_Art.Get();
    if (!art || !art->HasCameraTrail()) return;
    if (const platform::Camera* camera = platform::Camera::Main()) {
        const platform::Vector3 local = art->LocalPosition();
        art->SetLocalPosition(
            {Offset(m_Factor, m_Lead, camera->transform().Position().x, gameObject().transform().Position().x),
             local.y, local.z});
    }
    art->ClearCameraTrail();
}

}  // namespace Tolvane::TerrainGeneration
