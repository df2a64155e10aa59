#include "platform/ui/ui_ray_target.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/transform.hpp"
#include "platform/input/box_collider_3d.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_button.hpp"
#include "platform/ui/ui_widget.hpp"

namespace platform {

void UiRayTarget::Awake() {
    m_widget = GetComponent<UiWidget>();
    m_box = GetComponent<BoxCollider3D>();
    if (!m_widget || !m_box) Log("UiRayTarget on " + gameObject().Name() + " needs a widget and a BoxCollider3D");
}

const Canvas* UiRayTarget::FindCanvas() {
    // Looked up again only when this object or one above it moved or changed parents (the search
    // goes through every component up the tree), or while there is none.
    const std::uint64_t version = transform().Version();
    const Canvas* canvas = m_canvas.Get();
    if (canvas && version == m_canvasVersion && transform().IsChildOf(canvas->transform())) return canvas;
    m_canvas = gameObject().GetComponentInParent<Canvas>();
    m_canvasVersion = version;
    m_layoutKnown = false;
    return m_canvas.Get();
}

void UiRayTarget::Update() {
    if (!m_widget || !m_box) return;
    const Canvas* canvas = FindCanvas();
    const Camera* camera = Camera::Main();
    // The widget is searched for among the canvas's items only when the canvas laid them out again.
    if (canvas && (!m_layoutKnown || canvas->LayoutVersion() != m_layoutVersion)) {
        m_laidOut = canvas->StateOf(*m_widget, m_laidOutBox, m_laidOutState);
        m_layoutVersion = canvas->LayoutVersion();
        m_layoutKnown = true;
    }
    const UiBox& box = m_laidOutBox;
    const UiWidgetState& state = m_laidOutState;
    m_reachable = canvas && camera && m_laidOut && state.alpha > 0 && state.interactable && m_widget->IsActiveAndEnabled();
    m_box->SetEnabled(m_reachable);
    if (!m_reachable) return;
    // Canvas units to the drawing area's pixels (y down), then to the world through the camera.
    const float k = canvas->Scale();
    const Vector2 pixels = canvas->DrawnPixels();
    const Vector3 a = camera->ScreenToWorldPoint({box.x * k, pixels.y - box.y * k});
    const Vector3 b = camera->ScreenToWorldPoint({(box.x + box.w) * k, pixels.y - (box.y + box.h) * k});
    const Vector3 centre{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, transform().Position().z};
    const Vector3 at = transform().Position();
    const Vector3 scale = transform().LossyScale();
    auto over = [](float v, float s) { return std::abs(s) > 1e-6f ? v / s : v; };
    m_box->SetCenter({over(centre.x - at.x, scale.x), over(centre.y - at.y, scale.y), 0});
    m_box->SetSize({over(std::abs(b.x - a.x), std::abs(scale.x)), over(std::abs(b.y - a.y), std::abs(scale.y)), 0});
}

}  // namespace platform
