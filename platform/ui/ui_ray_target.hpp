// Lets screen rays from the camera find a widget: keeps the `BoxCollider3D` on the widget's object over
// where the widget is drawn, and switches it off while the widget is hidden or cannot be used.
#pragma once

#include <cstdint>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/ui/ui_widget.hpp"

namespace platform {

class BoxCollider3D;
class Canvas;
class UiWidget;

/// The box follows the widget in Update, from the camera and the canvas as the last frame drew them.
class UiRayTarget : public Component {
public:
    void Awake() override;
    void Update() override;
    /// What a frame found: the widget laid out, visible and usable.
    bool Reachable() const { return m_reachable; }

private:
    const Canvas* FindCanvas();

    UiWidget* m_widget = nullptr;
    BoxCollider3D* m_box = nullptr;
    bool m_reachable = false;
    Ref<Canvas> m_canvas;
    std::uint64_t m_canvasVersion = 0;
    // The widget's place in the canvas's layout of `m_layoutVersion` (none yet while `m_layoutKnown` is false).
    bool m_layoutKnown = false;
    std::uint64_t m_layoutVersion = 0;
    bool m_laidOut = false;
    UiBox m_laidOutBox;
    UiWidgetState m_laidOutState;
};

}  // namespace platform
