// Parallax for a background piece: its art is drawn shifted by a share of the camera's distance from
// the piece, so far scenery trails behind the camera while the piece's root stays where it was placed.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace platform {
class Transform;
}

namespace Tolvane::TerrainGeneration {

/// The art (a child of the piece's root) is drawn at local x m_Factor × (camera x − root x) − m_Lead,
/// worked out in the drawing from where the camera is, so a copy placed late lines up with those placed
/// early, nothing drifts, and a frame that draws nothing moves nothing. A factor of 0 is the ground's
/// own pace, 1 moves with the camera. m_Lead draws the layer that far left of its roots, so the pieces
/// placed from x 0 after a reset also fill the left of the view. Switched off, the art stays where it
/// was last drawn.
class Parallax : public platform::Component {
public:
    float Factor() const { return m_Factor; }
    float Lead() const { return m_Lead; }

    /// The art's local x for the camera at cameraX and the root at rootX.
    static float Offset(float factor, float lead, float cameraX, float rootX);

    void Describe(platform::Fields& fields) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Trail();

    float m_Factor = 0.5f;
    float m_Lead = 0;
    platform::Ref<platform::Transform> m_Art;
};

}  // namespace Tolvane::TerrainGeneration
