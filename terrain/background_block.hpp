// The component of background pieces: its spacing to the next piece of its layer is drawn between
// MinWidth and MaxWidth when the generator places a copy.
#pragma once

#include "terrain/block.hpp"

namespace Tolvane::TerrainGeneration {

class BackgroundBlock : public Block {
public:
    BackgroundBlock();

    float Width() const override { return m_Width; }
    void SetWidth(float width) override { m_Width = width; }
    virtual float MinWidth() const { return m_MinWidth; }
    virtual float MaxWidth() const { return m_MaxWidth; }

    /// Runs before the first frame of each copy; a derived background piece may do its set-up here.
    void Start() override {}

    void Describe(platform::Fields& fields) override;

protected:
    float m_MinWidth = 1;
    float m_MaxWidth = 10;
};

/// A background template's spacing range must be finite with 0 < MinWidth <= MaxWidth.
void CheckBackgroundTemplate(const BackgroundBlock& block);

}  // namespace Tolvane::TerrainGeneration

namespace platform {

/// A layer's list of background templates: a violation is a bad content file.
template <>
struct FieldTraits<std::vector<Ref<Tolvane::TerrainGeneration::BackgroundBlock>>>
    : Tolvane::TerrainGeneration::TemplateListTraits<Tolvane::TerrainGeneration::BackgroundBlock,
                                                     &Tolvane::TerrainGeneration::CheckBackgroundTemplate> {};

}  // namespace platform
