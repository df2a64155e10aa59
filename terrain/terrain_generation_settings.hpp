// The authored settings of the terrain: level length, the start, middle and end sections with their
// templates, and the background layers. Shared and never written at run time.
#pragma once

#include <vector>

#include "platform/reflect/registry.hpp"
#include "terrain/background_layer.hpp"
#include "terrain/block.hpp"

namespace Tolvane::TerrainGeneration {

class TerrainGenerationSettings final : public platform::DataAsset {
public:
    using Templates = std::vector<platform::Ref<Block>>;

    /// Terrain is placed only while the front is below this; 0 or less is no limit.
    float LevelLength() const { return m_LevelLength; }
    /// Pieces of each section; 0 or less means the section never ends.
    int StartBlocksCount() const { return m_StartBlocksCount; }
    int MiddleBlocksCount() const { return m_MiddleBlocksCount; }
    int EndBlocksCount() const { return m_EndBlocksCount; }
    const Templates& StartBlocks() const { return m_StartBlocks; }
    const Templates& MiddleBlocks() const { return m_MiddleBlocks; }
    const Templates& EndBlocks() const { return m_EndBlocks; }
    /// The asset's own records; the generator copies them once, at its creation.
    const std::vector<BackgroundLayer>& BackgroundLayers() const { return m_BackgroundLayers; }

    void Describe(platform::Fields& fields) override;

private:
    float m_LevelLength = 200;
    int m_StartBlocksCount = 1;
    int m_MiddleBlocksCount = -1;
    int m_EndBlocksCount = 1;
    Templates m_StartBlocks;
    Templates m_MiddleBlocks;
    Templates m_EndBlocks;
    std::vector<BackgroundLayer> m_BackgroundLayers;
};

}  // namespace Tolvane::TerrainGeneration
