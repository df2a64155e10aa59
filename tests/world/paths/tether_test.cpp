// A tether: the chain of a moving mace turned and stretched so that its far end stays on its anchor,
// wherever the follower carries the mace.
#include "world/paths/tether.hpp"

#include <cmath>
#include <string>

#include "platform/core/transform.hpp"
#include "world/paths/path_scene.hpp"

namespace {

using platform::Vector3;
using Tolvane::Utilities::Tether;

class TetherTest : public test::PathScene {
protected:
    /// A follower on a path from `from` to `to`, with a chain of `length` tied to an anchor at `anchor`.
    Tether* Build(Vector3 from, Vector3 to, Vector3 anchor, float length) {
        BuildPath({from, to}, platform::Json::object(), {platform::Json::object(), {{"speed", 6}}});
        platform::Scene& scene = engine->GetScene();
        scene.BeginBatch();
        scene.CreateObject("Anchor")->transform().SetPosition(anchor);
        scene.EndBatch();
        Tolvane::Utilities::PathFollower* follower = AddFollower({}, from);
        scene.BeginBatch();
        platform::GameObject* chain = scene.CreateObject("Chain");
        chain->transform().SetParent(&follower->transform(), false);
        Tether* tether = chain->AddComponent<Tether>();
        test::SetFields(*tether, {{"m_Anchor", "#Anchor"}, {"m_Length", length}});
        scene.EndBatch();
        return tether;
    }
    /// Where the chain's picture ends: its local (0, length) in the world.
    static Vector3 FarEnd(const Tether& t) { return t.transform().TransformPoint({0, t.Length(), 0}); }
};

struct Case {
    const char* name;
    Vector3 from, to, anchor;
    float length;
};

class TetherCaseTest : public TetherTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TetherCaseTest, TheFarEndStaysOnTheAnchorWhileTheMaceMoves) {
    const Case& c = GetParam();
    Tether* tether = Build(c.from, c.to, c.anchor, c.length);
    game->StartGame();
    for (int frame = 15; frame <= 90; frame += 15) {
        Frames(15);
        const Vector3 end = FarEnd(*tether);
        EXPECT_NEAR(end.x, c.anchor.x, 1e-3) << "frame " << frame;
        EXPECT_NEAR(end.y, c.anchor.y, 1e-3) << "frame " << frame;
    }
    const Vector3 mace = tether->transform().Parent()->Position();
    EXPECT_GT(std::abs(mace.x - c.from.x) + std::abs(mace.y - c.from.y), 1) << "the mace did move";
}

INSTANTIATE_TEST_SUITE_P(Anchors, TetherCaseTest,
                         ::testing::Values(Case{"DroppingUnderABeam", {4, 6, 0}, {4, 1.5f, 0}, {4, 7.5f, 0}, 1},
                                           Case{"SwingingPastAPivot", {-3, 2, 0}, {3, 2, 0}, {0, 5, 0}, 3},
                                           Case{"RisingAboveItsAnchor", {0, 3, 0}, {5, 4, 0}, {-2, -1, 0}, 0.5f}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(TetherTest, AnAnchorOnTheMaceItselfLeavesTheChainAsItIs) {
    Tether* tether = Build({2, 2, 0}, {2, 2, 0}, {2, 2, 0}, 1);
    game->StartGame();
    Frames(5);
    EXPECT_EQ(tether->transform().LocalScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(tether->transform().Rotation(), 0);
}

// The chain keeps what its two ends made while they stay put: whatever moves next (the anchor while
// the run is frozen, the length, the mace once it runs), it is turned and stretched as if worked out
// afresh that frame.
TEST_F(TetherTest, FollowsEveryChangeOfItsEndsAfterStandingStill) {
    Tether* tether = Build({0, 3, 0}, {4, 3, 0}, {2, 6, 0}, 1);
    platform::Transform& anchor = Object("Anchor")->transform();
    auto check = [&](const char* when) {
        const Vector3 from = tether->transform().Position();
        const Vector3 to = anchor.Position();
        const float dx = to.x - from.x, dy = to.y - from.y;
        EXPECT_NEAR(tether->transform().Rotation(), std::atan2(-dx, dy) * 57.29577951308232f, 1e-4) << when;
        EXPECT_EQ(tether->transform().LocalScale().y, std::sqrt(dx * dx + dy * dy) / tether->Length()) << when;
    };
    Frames(3);
    check("frozen");
    anchor.SetPosition({-1, 7, 0});
    Frames(2);
    check("the anchor moved while the mace stood");
    test::SetFields(*tether, {{"m_Length", 2}});
    Frames(1);
    check("a longer chain");
    game->StartGame();
    for (int frame = 1; frame <= 40; ++frame) {
        Frames(1);
        check("running");
    }
}

}  // namespace
