// Transforms: world placement through parents with rotation and scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/engine.hpp"

namespace {

/// The world matrix worked out afresh from the local values up the chain, as nothing is kept.
platform::Affine2D Uncached(const platform::Transform& t) {
    // The recursion ends at the root, whose local matrix is its world matrix. Below it the
    // parent's world stands on the left, so a point goes through the local matrix first.
    const platform::Affine2D local =
        platform::Affine2D::Compose(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
    return t.Parent() ? Uncached(*t.Parent()) * local : local;
}

// Compares with == and no tolerance, so a result that is only rounded differently fails. Zero and
// minus zero count as equal, and a NaN equals nothing.
bool SameBits(const platform::Affine2D& x, const platform::Affine2D& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty && x.tz == y.tz &&
           x.sz == y.sz;
}

TEST(TransformTest, WorldPlacementThroughParents) {
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto& scene = engine.GetScene();
    auto* parent = scene.CreateObject("Parent");
    auto* child = scene.CreateObject("Child", &parent->transform());
    parent->transform().SetLocalPosition({10, 5, 0});
    parent->transform().SetLocalRotation(90);
    parent->transform().SetLocalScale({2, 2, 1});
    // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2) and moved by (10, 5),
    // which gives (10, 7).
    child->transform().SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(child->transform().Position() == platform::Vector3(10, 7, 0)) << "x of the child turns into +y";
    EXPECT_FLOAT_EQ(child->transform().Rotation(), 90);

    // The way back: (12, 5) less (10, 5) is (2, 0), turned by -90 degrees it is (0, -2), and
    // halved (0, -1).
    child->transform().SetPosition({12, 5, 0});
    EXPECT_TRUE(child->transform().LocalPosition() == platform::Vector3(0, -1, 0));

    child->transform().SetParent(nullptr);
    EXPECT_TRUE(child->transform().Position() == platform::Vector3(12, 5, 0)) << "re-parenting keeps the world place";
    EXPECT_FLOAT_EQ(child->transform().LocalRotation(), 90);

    // The mirror flips x only, so the local (0, 1) passes it unchanged, turns to (-1, 0) and lands
    // at (9, 5).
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
    // Taken after the first writes, so the same values written again must leave it as it is.
    const std::uint64_t version = t.Version();
    t.SetLocalPosition({1, 2, 0});
    t.SetLocalRotation(30);
    t.SetLocalScale({-1, 1, 1});
    // Goes through the parent and back; the parent is untouched here, so the local position comes
    // out exactly as it was.
    t.SetPosition(t.Position());
    EXPECT_EQ(t.Version(), version);
    t.SetLocalScale({1, 1, 1});
    EXPECT_GT(t.Version(), version);
    const std::uint64_t turned = t.Version();
    // 2.000001f is a different float from 2, so a comparison with a tolerance would wrongly
    // swallow this move.
    t.SetLocalPosition({1, 2.000001f, 0});
    EXPECT_GT(t.Version(), turned) << "a small move is still a move";
    const std::uint64_t moved = t.Version();
    // The parent's rotation is already 0, so this write changes nothing and must not reach the
    // child either.
    parent->transform().SetLocalRotation(0);
    EXPECT_EQ(t.Version(), moved);
    parent->transform().SetLocalRotation(5);
    EXPECT_GT(t.Version(), moved) << "a parent's change moves its children";
}

TEST(TransformTest, WhatIsKeptOfTheWorldFollowsEveryChangeAboveIt) {
    // Moves, turns, scalings and re-parentings anywhere in a small tree, with reads of a few transforms
    // in between so that some keep their world and some do not: after each step every transform must
    // answer what working it out afresh gives, to the bit, and a change must reach exactly the
    // transform changed and those under it.
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    auto& scene = engine.GetScene();
    std::vector<platform::Transform*> all;
    for (int i = 0; i < 7; ++i) {
        // Parents are numbered as in a binary heap: T1 and T2 hang under T0, T3 and T4 under T1,
        // T5 and T6 under T2.
        platform::Transform* parent = i == 0 ? nullptr : all[static_cast<std::size_t>((i - 1) / 2)];
        all.push_back(&scene.CreateObject("T" + std::to_string(i), parent)->transform());
    }
    // A fixed seed makes a failing step come up again on the next run.
    std::mt19937 random(7);
    auto pick = [&] { return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)]; };
    auto value = [&] { return std::uniform_real_distribution<float>(-3, 3)(random); };
    for (int step = 0; step < 400; ++step) {
        std::vector<std::uint64_t> before;
        // Noted before the random reads, so a read that moved a version would be caught as well.
        for (const platform::Transform* t : all) before.push_back(t->Version());
        // Reading makes these transforms work out and keep their world, so the write below meets a
        // mix of kept and outdated ones.
        for (int reads = 0; reads < 2; ++reads) (void)pick()->Position();
        platform::Transform& t = *pick();
        const int op = std::uniform_int_distribution<int>(0, 5)(random);
        switch (op) {
            case 0: t.SetLocalPosition({value(), value(), value()}); break;
            case 1: t.SetLocalRotation(value() * 60); break;
            case 2: t.SetLocalScale({value(), value(), 1}); break;
            case 3: t.SetPosition({value(), value(), 0}); break;
            case 4: t.SetRotation(value() * 60); break;
            default: {
                platform::Transform* parent = pick();
                // A transform put under itself or its own descendant would close a loop, so such a
                // pick becomes a move to the root.
                if (parent == &t || parent->IsChildOf(t)) parent = nullptr;
                // The same parent again would change nothing, while the check below expects a
                // change. The continue belongs to the for loop and skips the whole step.
                if (parent == t.Parent()) continue;
                t.SetParent(parent, random() % 2 == 0);
            }
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            const platform::Transform& u = *all[i];
            const platform::Affine2D fresh = Uncached(u);
            ASSERT_TRUE(SameBits(u.LocalToWorld(), fresh)) << "step " << step << ", op " << op << ", T" << i;
            ASSERT_TRUE(u.Position().x == fresh.tx && u.Position().y == fresh.ty && u.Position().z == fresh.tz);
            // World rotation is the plain sum of the local angles up the chain; a mirroring scale
            // does not alter it.
            const float rotation = u.Parent() ? u.LocalRotation() + u.Parent()->Rotation() : u.LocalRotation();
            ASSERT_EQ(u.Rotation(), rotation) << "step " << step << ", T" << i;
            // Checks both directions: a transform under t must get a new version and one elsewhere
            // must not. IsChildOf has to hold for t itself too, since t is the one written to.
            ASSERT_EQ(u.Version() != before[i], u.IsChildOf(t)) << "step " << step << ", op " << op << ", T" << i;
        }
    }
}

}  // namespace
