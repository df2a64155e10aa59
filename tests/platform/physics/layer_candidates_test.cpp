// The colliders an overlap query on a few layers could list, found from the world's lists by layer, and
// whether each may meet a shape: never a collider the query finds left out or ruled out, as bodies
// fall, tumble, switch off and change layer; far ones ruled out, so that a caller can skip the query.
#include "platform/physics/layer_candidates.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics_test_scene.hpp"

namespace platform::physics_test {
namespace {

class LayerCandidatesTest : public PhysicsTest {
protected:
    LayerCandidatesTest() { Layers::Define({"Default", "Ground", "Characters"}); }

    std::uint32_t Mask() const { return Layers::GetMask({"Characters"}); }

    /// A few tumbling boxes and balls on "Characters" over a floor, and one box on the default layer.
    void BuildPile() {
        Wall("Floor", {0, -1}, {40, 1});
        scene().BeginBatch();
        for (int i = 0; i < 6; ++i) {
            GameObject* o = scene().CreateObject("Mover");
            o->SetLayer(Layers::NameToLayer("Characters"));
            o->transform().SetPosition({-5 + 2.1f * static_cast<float>(i), 1 + 0.7f * static_cast<float>(i)});
            o->transform().SetRotation(17.0f * static_cast<float>(i));
            o->AddComponent<Rigidbody2D>();
            if (i % 2) o->AddComponent<CircleCollider2D>()->SetRadius(0.3f + 0.1f * static_cast<float>(i));
            else o->AddComponent<BoxCollider2D>()->SetSize({0.5f + 0.2f * static_cast<float>(i), 0.6f});
            movers.push_back(o);
        }
        scene().EndBatch();
        Body("Crate", {1, 3}, {1, 1});
    }

    /// Every collider the query lists is on the layers' list and may meet the shape, for circles and boxes
    /// across the pile.
    void ExpectCandidatesCoverQueries(int frame) {
        ASSERT_TRUE(LayerCandidates::OnLayers(Mask(), candidates));
        const auto listedOnLayers = [&](Collider2D* c) {
            return std::find(candidates.begin(), candidates.end(), c) != candidates.end();
        };
        for (float x = -7; x <= 9; x += 0.45f) {
            for (float y = -1; y <= 5; y += 0.6f) {
                for (float r : {0.05f, 0.4f, 1.3f}) {
                    Physics2D::OverlapCircle({x, y}, r, found, Mask());
                    for (Collider2D* c : found)
                        ASSERT_TRUE(listedOnLayers(c) && LayerCandidates::MayMeetCircle(*c, {x, y}, r))
                            << "circle at " << x << ", " << y << " r " << r << " frame " << frame;
                    listed += found.size();
                    Physics2D::OverlapBox({x, y}, {2 * r, r}, 0, found, Mask());
                    for (Collider2D* c : found)
                        ASSERT_TRUE(listedOnLayers(c) && LayerCandidates::MayMeetBox(*c, {x, y}, {2 * r, r}))
                            << "box at " << x << ", " << y << " size " << 2 * r << " frame " << frame;
                    listed += found.size();
                }
            }
        }
    }

    std::vector<GameObject*> movers;
    std::vector<Collider2D*> candidates, found;
    std::size_t listed = 0;
};

TEST_F(LayerCandidatesTest, NeverLeaveOutAColliderTheQueryFinds) {
    BuildPile();
    for (int frame = 0; frame < 90; ++frame) {
        if (frame == 20) movers[1]->GetComponent<Rigidbody2D>()->SetSimulated(false);
        if (frame == 30) movers[2]->SetLayer(Layers::NameToLayer("Default"));
        if (frame == 40) movers[3]->transform().SetPosition({6, 4});  // a teleport between steps
        if (frame == 50) movers[4]->SetActive(false);
        if (frame == 60) {
            movers[1]->GetComponent<Rigidbody2D>()->SetSimulated(true);
            movers[2]->SetLayer(Layers::NameToLayer("Characters"));
            movers[4]->SetActive(true);
        }
        ExpectCandidatesCoverQueries(frame);
        if (HasFatalFailure()) return;
        Frames(1);
    }
    EXPECT_GT(listed, 0u) << "the queries found something to cover";
}

TEST_F(LayerCandidatesTest, CollidersFarFromAShapeAreRuledOutAndOnlyTheLayersAskedForAreListed) {
    BuildPile();
    Frames(5);
    ASSERT_TRUE(LayerCandidates::OnLayers(Mask(), candidates));
    EXPECT_EQ(candidates.size(), movers.size());
    for (Collider2D* c : candidates) {
        EXPECT_FALSE(LayerCandidates::MayMeetCircle(*c, {40, 40}, 3));
        EXPECT_FALSE(LayerCandidates::MayMeetBox(*c, {-40, 0}, {4, 4}));
    }
    movers[0]->GetComponent<Rigidbody2D>()->SetSimulated(false);
    Collider2D& off = *movers[0]->GetComponent<Collider2D>();
    EXPECT_FALSE(LayerCandidates::MayMeetCircle(off, off.Bounds().Center(), 2)) << "a switched-off body";
    ASSERT_TRUE(LayerCandidates::OnLayers(Layers::GetMask({"Ground"}), candidates));
    EXPECT_TRUE(candidates.empty()) << "the floor is on the default layer";
}

TEST_F(LayerCandidatesTest, LeavesItToTheQueryWhenTheLayersHoldTooManyOrTheShapeIsNoNumber) {
    scene().BeginBatch();
    for (int i = 0; i < 40; ++i) {
        GameObject* o = scene().CreateObject("Many");
        o->SetLayer(Layers::NameToLayer("Characters"));
        o->transform().SetPosition({static_cast<float>(i), 0});
        o->AddComponent<BoxCollider2D>();
    }
    scene().EndBatch();
    EXPECT_FALSE(LayerCandidates::OnLayers(Mask(), candidates));
    EXPECT_TRUE(candidates.empty());
    Collider2D& far = *scene().Find("Many")->GetComponent<Collider2D>();
    EXPECT_TRUE(LayerCandidates::MayMeetCircle(far, {NAN, 100}, 1));
    EXPECT_TRUE(LayerCandidates::MayMeetBox(far, {100, 100}, {-1, 1}));
}

}  // namespace
}  // namespace platform::physics_test
