// The pieces: their defaults, their width, and hooks that do nothing unless a piece overrides them.
#include <gtest/gtest.h>

#include "terrain/background_block.hpp"
#include "terrain/default_block.hpp"
#include "terrain/default_terrain_generator.hpp"

namespace {

using namespace Tolvane::TerrainGeneration;

TEST(Block, DefaultsOfBothPieceKinds) {
    const DefaultBlock block;
    EXPECT_EQ(block.Probability(), 1);
    // A new piece has no width of its own. The settings loader refuses a middle piece of width 0,
    // so a template has to set one.
    EXPECT_EQ(block.Width(), 0);
    const BackgroundBlock background;
    EXPECT_EQ(background.MinWidth(), 1);
    EXPECT_EQ(background.MaxWidth(), 10);
    EXPECT_EQ(background.Probability(), 1);
    EXPECT_EQ(background.Width(), 0);
}

// The range is stored apart from the width: writing 7.5 and then 2 must leave it at 1 to 10.
TEST(Block, WritingTheWidthOfABackgroundPieceLeavesItsRange) {
    BackgroundBlock background;
    background.SetWidth(7.5f);
    EXPECT_EQ(background.Width(), 7.5f);
    EXPECT_EQ(background.MinWidth(), 1);
    EXPECT_EQ(background.MaxWidth(), 10);
    Block& asBlock = background;  // through the base's slot, as the generator writes it
    asBlock.SetWidth(2);
    EXPECT_EQ(background.Width(), 2);
}

TEST(Block, TheHooksChangeNothing) {
    DefaultTerrainGenerator generator;
    DefaultBlock block;
    // Widths 3 and 4 differ from the default 0, so a hook that reset them would be noticed.
    block.SetWidth(3);
    BackgroundBlock background;
    background.SetWidth(4);
    // The casts give both elements the type Block*; with two different pointer types the braced
    // list would not compile.
    for (Block* b : {static_cast<Block*>(&block), static_cast<Block*>(&background)}) {
        b->PreGenerate(generator);
        b->PostGenerate(generator);
        b->OnRemove(generator);
    }
    EXPECT_EQ(block.Width(), 3);
    EXPECT_EQ(block.Probability(), 1);
    EXPECT_EQ(background.Width(), 4);
    EXPECT_EQ(background.MinWidth(), 1);
    EXPECT_EQ(background.MaxWidth(), 10);
    // The generator was handed to each hook, so it too must be as new.
    EXPECT_EQ(generator.CurrentX(), 0);
    EXPECT_TRUE(generator.Blocks().empty());
}

}  // namespace
