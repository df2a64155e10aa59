// A line of text in a widget's rectangle: a size in canvas units (so it scales with the page), a
// colour and an alignment; rendered at the screen's own pixel size, so it stays crisp.
#pragma once

#include <string>

#include "platform/render/tintable.hpp"
#include "platform/ui/ui_widget.hpp"

namespace platform {

class UiText : public UiWidget, public Tintable {
public:
    const std::string& Text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    /// The same for a text that is often the one shown already: copied only when it differs.
    void Show(const std::string& text) {
        if (m_Text != text) m_Text = text;
    }
    float FontSize() const { return m_FontSize; }
    void SetFontSize(float size) { m_FontSize = size; }
    Color GetColor() const override { return m_Color; }
    void SetColor(Color color) override { m_Color = color; }

    void DrawWidget(const UiDrawContext& context, const UiBox& box, const UiWidgetState& state) override;
    void Describe(Fields& fields) override;

private:
    std::string m_Text;
    float m_FontSize = 36;
    Color m_Color{1, 1, 1, 1};
    /// Where the line sits in the rectangle: 0 left / bottom, 0.5 centre, 1 right / top.
    Vector2 m_Alignment{0.5f, 0.5f};
    /// A text too wide for its rectangle is drawn smaller to fit, never cut.
    bool m_ShrinkToFit = true;
};

}  // namespace platform
