// The colliders an overlap query on a few layers could list, found from the world's lists by layer:
// never one fewer than the query finds, as bodies fall, tumble, switch off and change layer; and only
// near ones, so that a caller can skip the query when none matter.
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

    /// Every collider the query lists is among the candidates, for circles and boxes across the pile.
    void ExpectCandidatesCoverQueries(int frame) {
        for (float x = -7; x <= 9; x += 0.45f) {
            for (float y = -1; y <= 5; y += 0.6f) {
                for (float r : {0.05f, 0.4f, 1.3f}) {
                    ASSERT_TRUE(LayerCandidates::NearCircle({x, y}, r, Mask(), candidates));
                    Physics2D::OverlapCircle({x, y}, r, found, Mask());
                    for (Collider2D* c : found)
                        ASSERT_NE(std::find(candidates.begin(), candidates.end(), c), candidates.end())
                            << "circle at " << x << ", " << y << " r " << r << " frame " << frame;
                    listed += found.size();
                    ASSERT_TRUE(LayerCandidates::NearBox({x, y}, {2 * r, r}, Mask(), candidates));
                    Physics2D::OverlapBox({x, y}, {2 * r, r}, 0, found, Mask());
                    for (Collider2D* c : found)
                        ASSERT_NE(std::find(candidates.begin(), candidates.end(), c), candidates.end())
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

TEST_F(LayerCandidatesTest, FarFromEveryColliderOnTheLayersThereAreNone) {
    BuildPile();
    Frames(5);
    ASSERT_TRUE(LayerCandidates::NearCircle({40, 40}, 3, Mask(), candidates));
    EXPECT_TRUE(candidates.empty());
    ASSERT_TRUE(LayerCandidates::NearBox({-40, 0}, {4, 4}, Mask(), candidates));
    EXPECT_TRUE(candidates.empty());
    ASSERT_TRUE(LayerCandidates::NearCircle({40, 40}, 3, Layers::GetMask({"Ground"}), candidates));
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
    EXPECT_FALSE(LayerCandidates::NearCircle({0, 0}, 1, Mask(), candidates));
    EXPECT_TRUE(candidates.empty());
    EXPECT_TRUE(LayerCandidates::NearCircle({0, 0}, 1, Layers::GetMask({"Ground"}), candidates)) << "an empty layer";
    EXPECT_FALSE(LayerCandidates::NearCircle({NAN, 0}, 1, Layers::GetMask({"Ground"}), candidates));
    EXPECT_FALSE(LayerCandidates::NearBox({0, 0}, {-1, 1}, Layers::GetMask({"Ground"}), candidates));
}

}  // namespace
}  // namespace platform::physics_test
