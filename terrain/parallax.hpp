// Parallax for a background piece: its art is drawn shifted by a share of the camera's distance from
// the piece, so far scenery trails behind the camera while the piece's root stays where it was placed.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace platform {
class Transform;
}

namespace Tolvane::TerrainGeneration {

/// The art's local x is m_Factor × (camera x − root x) − m_Lead, worked out afresh every frame from
/// where the camera is, so a copy placed late lines up with those placed early and nothing drifts.
/// A factor of 0 is the ground's own pace, 1 moves with the camera. m_Lead draws the layer that far
/// left of its roots, so the pieces placed from x 0 after a reset also fill the left of the view.
/// The started ones are lined up together, by the first of them whose LateUpdate comes in a frame:
/// one tight pass over a few dozen copies rather than one call each.
class Parallax : public platform::Component {
public:
    float Factor() const { return m_Factor; }
    float Lead() const { return m_Lead; }

    /// The art's local x for the camera at cameraX and the root at rootX.
    static float Offset(float factor, float lead, float cameraX, float rootX) {
        return factor * (cameraX - rootX) - lead;
    }

    ~Parallax() override;
    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Follow(float cameraX);
    void List();
    void Unlist();

    float m_Factor = 0.5f;
    float m_Lead = 0;
    platform::Ref<platform::Transform> m_Art;
    bool m_waiting = false;  // woken, not yet started
    bool m_begun = false;    // Start has run
    bool m_listed = false;   // among those lined up each frame
};

}  // namespace Tolvane::TerrainGeneration
