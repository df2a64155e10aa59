/*
 * Names the settings fields, both for reading an asset and for DefaultSettingsText, which writes
 * them in this order; renaming one here changes the key that asset files must use.
 */
#include "terrain/terrain_generation_settings.hpp"

namespace Tolvane::TerrainGeneration {

void TerrainGenerationSettings::Describe(platform::Fields& f) {
    DataAsset::Describe(f);
    f.Field("m_LevelLength", m_LevelLength);
    f.Field("m_StartBlocksCount", m_StartBlocksCount);
    f.Field("m_MiddleBlocksCount", m_MiddleBlocksCount);
    f.Field("m_EndBlocksCount", m_EndBlocksCount);
    f.Field("m_StartBlocks", m_StartBlocks);
    f.Field("m_MiddleBlocks", m_MiddleBlocks);
    f.Field("m_EndBlocks", m_EndBlocks);
    f.Field("m_BackgroundLayers", m_BackgroundLayers);
}

}  // namespace Tolvane::TerrainGeneration
