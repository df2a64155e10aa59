/*
 * Sets a background piece's default spacing range, describes it after the base block's fields, and
 * checks a template's range and then its weight.
 */
#include "terrain/background_block.hpp"

#include <cmath>

namespace Tolvane::TerrainGeneration {

BackgroundBlock::BackgroundBlock() {
    m_MinWidth = 1;
    m_MaxWidth = 10;
    m_Probability = 1;
}

void BackgroundBlock::Describe(platform::Fields& f) {
    Block::Describe(f);
    f.Field("m_MinWidth", m_MinWidth);
    f.Field("m_MaxWidth", m_MaxWidth);
}

void CheckBackgroundTemplate(const BackgroundBlock& block) {
    const float low = block.MinWidth(), high = block.MaxWidth();
    const auto text = [](float v) { return platform::Json(v).dump(); };
    // A NaN makes both comparisons false, so only the finite tests stop it. Equal bounds pass: 4
    // to 4 is allowed, 0 to 4 is not.
    if (!std::isfinite(low) || !std::isfinite(high) || low <= 0 || low > high)
        throw platform::FieldError("the background template " + block.TemplateFile() + " has m_MinWidth " +
                                   text(low) + " and m_MaxWidth " + text(high) +
                                   ": they must be finite with 0 < m_MinWidth <= m_MaxWidth");
    CheckTemplateWeight(block, "background");
}

}  // namespace Tolvane::TerrainGeneration
