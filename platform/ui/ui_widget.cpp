/*
 * Gives the base widget a drawing step that does nothing, so a plain one serves as a bare
 * container, and describes its anchoring as limited fields after the component's own.
 */
#include "platform/ui/ui_widget.hpp"

#include "platform/reflect/fields.hpp"

namespace platform {

void UiWidget::DrawWidget(const UiDrawContext&, const UiBox&, const UiWidgetState&) {}

void UiWidget::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_AnchorMin", m_anchoring.anchorMin, Limits{-10, 10});
    f.Field("m_AnchorMax", m_anchoring.anchorMax, Limits{-10, 10});
    f.Field("m_Pivot", m_anchoring.pivot, Limits{-10, 10});
    f.Field("m_Size", m_anchoring.size, Limits{-1e5, 1e5});
    f.Field("m_Offset", m_anchoring.offset, Limits{-1e5, 1e5});
}

}  // namespace platform
