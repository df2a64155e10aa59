// Transforms: world placement through parents with rotation and scale.
#include <gtest/gtest.h>

#include <cstdint>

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

TEST(TransformTest, OnlyAWriteThatChangesSomethingCountsAsAChange) {
    // Physics teleports a body whose transform's version moved: an unchanged write must not move it.
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto* parent = engine.GetScene().CreateObject("Parent");
    auto* child = engine.GetScene().CreateObject("Child", &parent->transform());
    platform::Transform& t = child->transform();
    t.SetLocalPosition({1, 2, 0});
    t.SetLocalRotation(30);
    t.SetLocalScale({-1, 1, 1});
    const std::uint64_t version = t.Version();
    t.SetLocalPosition({1, 2, 0});
    t.SetLocalRotation(30);
    t.SetLocalScale({-1, 1, 1});
    t.SetPosition(t.Position());
    EXPECT_EQ(t.Version(), version);
    t.SetLocalScale({1, 1, 1});
    EXPECT_GT(t.Version(), version);
    const std::uint64_t turned = t.Version();
    t.SetLocalPosition({1, 2.000001f, 0});
    EXPECT_GT(t.Version(), turned) << "a small move is still a move";
    const std::uint64_t moved = t.Version();
    parent->transform().SetLocalRotation(0);
    EXPECT_EQ(t.Version(), moved);
    parent->transform().SetLocalRotation(5);
    EXPECT_GT(t.Version(), moved) << "a parent's change moves its children";
}

}  // namespace
