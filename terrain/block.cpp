/*
 * Keeps the file name a piece template came from, describes its width and weight as fields, and
 * throws a FieldError when either value breaks its rule. Terrain templates go through both checks,
 * because CheckTerrainTemplate ends by calling CheckTemplateWeight.
 */
#include "terrain/block.hpp"

#include <cmath>

namespace Tolvane::TerrainGeneration {

Block::~Block() = default;

void Block::SetTemplateFile(std::string file) {
    if (file.empty()) m_TemplateFile.reset();
    else m_TemplateFile = std::make_shared<const std::string>(std::move(file));
}

void Block::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Width", m_Width);
    f.Field("m_Probability", m_Probability);
}

void CheckTerrainTemplate(const Block& block) {
    // NaN compares false with `<= 0`, so only the isfinite test stops it.
    if (!std::isfinite(block.Width()) || block.Width() <= 0)
        throw platform::FieldError("the terrain template " + block.TemplateFile() + " has m_Width " +
                                   platform::Json(block.Width()).dump() + ": it must be above 0");
    CheckTemplateWeight(block, "terrain");
}

void CheckTemplateWeight(const Block& block, const char* kind) {
    // A weight of 0 passes, unlike a width of 0.
    if (!std::isfinite(block.Probability()) || block.Probability() < 0)
        throw platform::FieldError(std::string("the ") + kind + " template " + block.TemplateFile() +
                                   " has m_Probability " + platform::Json(block.Probability()).dump() +
                                   ": it must be 0 or more");
}

}  // namespace Tolvane::TerrainGeneration
