// A background layer's record and its reset.
#include <gtest/gtest.h>

#include "platform/core/scene.hpp"
#include "terrain/background_layer.hpp"

namespace {

using namespace Tolvane::TerrainGeneration;

TEST(BackgroundLayer, ResetRewindsThePlacementStateOnly) {
    platform::Scene scene;
    auto* prefab = scene.CreateObject("Cloud", nullptr, true)->AddComponent<BackgroundBlock>();
    auto* copy = scene.CreateObject("CloudCopy")->AddComponent<BackgroundBlock>();
    BackgroundLayer layer;
    layer.name = "clouds";
    layer.Blocks = {prefab};
    // The list holds the template and LastBlock the placed copy, two different objects, so the
    // checks can tell a dropped copy from a dropped template.
    layer.LastBlock = copy;
    // Both positions start away from 0, so a reset that skipped one of them would show.
    layer.CurrentX = 57.5f;
    layer.PreviousX = 50;

    layer.Reset();
    EXPECT_EQ(layer.CurrentX, 0);
    EXPECT_EQ(layer.PreviousX, 0);
    EXPECT_EQ(layer.LastBlock.Get(), nullptr);
    EXPECT_EQ(layer.name, "clouds");
    // Stops the test here if the list was emptied, before entry 0 is read.
    ASSERT_EQ(layer.Blocks.size(), 1u);
    EXPECT_EQ(layer.Blocks[0].Get(), prefab);
}

}  // namespace
