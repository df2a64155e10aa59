// Transforms: world placement through parents with rotation and scale.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"

namespace {

TEST(TransformTest, WorldPlacementThroughParents) {
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto& scene = engine.GetScene();
    auto* parent = scene.CreateObject("Parent");
    auto* child = scene.CreateObject("Child", &parent->transform());
    parent->transform().SetLocalPosition({10, 5, 0});
    parent->transform().SetLocalRotation(90);
    parent->transform().SetLocalScale({2, 2, 1});
    child->transform().SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(child->transform().Position() == platform::Vector3(10, 7, 0)) << "x of the child turns into +y";
    EXPECT_FLOAT_EQ(child->transform().Rotation(), 90);

    child->transform().SetPosition({12, 5, 0});
    EXPECT_TRUE(child->transform().LocalPosition() == platform::Vector3(0, -1, 0));

    child->transform().SetParent(nullptr);
    EXPECT_TRUE(child->transform().Position() == platform::Vector3(12, 5, 0)) << "re-parenting keeps the world place";
    EXPECT_FLOAT_EQ(child->transform().LocalRotation(), 90);

    parent->transform().SetLocalScale({-1, 1, 1});
    auto* flipped = scene.CreateObject("Flipped", &parent->transform());
    flipped->transform().SetLocalPosition({0, 1, 0});
    EXPECT_TRUE(flipped->transform().Position() == platform::Vector3(9, 5, 0));
    EXPECT_EQ(parent->transform().Find("Flipped"), &flipped->transform());
    EXPECT_EQ(parent->transform().Find("Nope"), nullptr);
}

}  // namespace
