// The terrain generator the scene carries: the generator with its defaults and nothing added.
#pragma once

#include "terrain/terrain_generator.hpp"

namespace Tolvane::TerrainGeneration {

class DefaultTerrainGenerator final : public TerrainGenerator {
public:
    DefaultTerrainGenerator() = default;
};

}  // namespace Tolvane::TerrainGeneration
