/*
 * Draws a widget's string from the shared text cache, choosing the pixel size from the font size
 * and the scales, then placing and colouring the picture.
 */
#include "platform/ui/ui_text.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/reflect/fields.hpp"
#include "platform/ui/text_cache.hpp"

namespace platform {

void UiText::DrawWidget(const UiDrawContext& context, const UiBox& box, const UiWidgetState& state) {
    const float alpha = m_Color.a * state.alpha;
    if (m_Text.empty() || alpha <= 0 || !context.texts) return;
    // A font size of 24 at canvas scale 1.5 and widget scale 1 asks for 36 pixels; a result of 0
    // draws nothing.
    int pixels = static_cast<int>(std::lround(m_FontSize * context.scale * state.scale));
    TextTexture picture = context.texts->Get(m_Text, pixels);
    if (!picture.texture) return;
    float bx, by, bw, bh;
    context.ToPixels(box, bx, by, bw, bh);
    // A picture 300 wide in a box of 200 goes from 36 pixels to 24.
    if (m_ShrinkToFit && picture.width > bw + 0.5f && bw >= 1) {
        // Rendered again at the size that fits rather than scaled down, so it stays sharp.
        pixels = std::max(1, static_cast<int>(std::floor(static_cast<float>(pixels) * bw / static_cast<float>(picture.width))));
        picture = context.texts->Get(m_Text, pixels);
        if (!picture.texture) return;
    }
    const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    // Alignment has y up but pixels have y down, hence 1 - y: 1 puts the text at the top.
    const SDL_FRect dst{std::round(bx + (bw - w) * m_Alignment.x), std::round(by + (bh - h) * (1 - m_Alignment.y)), w, h};
    const auto byte = [](float c) { return static_cast<Uint8>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Texts with the same string and size share this texture, so both tints are set before each
    // copy.
    SDL_SetTextureColorMod(picture.texture, byte(m_Color.r), byte(m_Color.g), byte(m_Color.b));
    SDL_SetTextureAlphaMod(picture.texture, byte(alpha));
    SDL_RenderCopyF(context.renderer, picture.texture, nullptr, &dst);
}

void UiText::Describe(Fields& f) {
    UiWidget::Describe(f);
    f.Field("m_Text", m_Text);
    f.Field("m_FontSize", m_FontSize, Limits{0, 1000});
    f.Field("m_Color", m_Color);
    f.Field("m_Alignment", m_Alignment, Limits{0, 1});
    f.Field("m_ShrinkToFit", m_ShrinkToFit);
    f.Operation("SetText", &UiText::SetText);
}

}  // namespace platform
