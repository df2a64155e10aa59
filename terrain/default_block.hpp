// The component of ordinary terrain pieces (start, middle and end pieces): a block and nothing more.
#pragma once

#include "terrain/block.hpp"

namespace Tolvane::TerrainGeneration {

class DefaultBlock final : public Block {
public:
    DefaultBlock() { m_Probability = 1; }
};

}  // namespace Tolvane::TerrainGeneration
