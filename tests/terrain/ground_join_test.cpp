// Where two runs of ground meet at one height the runner runs on: Box2D would stop its box on the
// next box's corner as on a wall, so the shipped pieces cut their ground colliders' top corners.
#include <string>
#include <vector>

#include "platform/core/layers.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "support/character_scene.hpp"

namespace {

class GroundJoinTest : public test::CharacterScene {
protected:
    /// Runs of `width` from x 500 on, tops at y 1, as boxes or as the pieces' cut polygons.
    void LayRuns(int count, float width, bool cut) {
        platform::Scene& scene = engine->GetScene();
        scene.BeginBatch();
        for (int i = 0; i < count; ++i) {
            platform::GameObject* run = scene.CreateObject("Run");
            run->SetTag("Ground");
            run->SetLayer(platform::Layers::NameToLayer("Ground"));
            run->transform().SetPosition({500 + width * (i + 0.5f), -1, 0});
            const float hw = width / 2;
            if (cut) {
                run->AddComponent<platform::PolygonCollider2D>()->SetPoints(
                    {{-hw, -2}, {hw, -2}, {hw, 1.96f}, {hw - 0.12f, 2}, {-hw + 0.12f, 2}, {-hw, 1.96f}});
            } else {
                run->AddComponent<platform::BoxCollider2D>()->SetSize({width, 4});
            }
        }
        scene.EndBatch();
    }
    /// How far the runner got in `frames` from x 501.
    float Run(int frames) {
        Teleport(&ardo->gameObject(), {501, 1.71f, 0});
        StartWithoutZibbo();
        Frames(frames);
        return ardo->transform().Position().x;
    }
};

TEST_F(GroundJoinTest, BoxesMeetingAtOneHeightStopTheRunnerAndCutCornersLetItRunOn) {
    // 40 joins 1.5 apart: boxes stop it within the first few; cut corners carry it over all of them.
    LayRuns(40, 1.5f, false);
    EXPECT_LT(Run(600), 520) << "plain boxes";
    TearDown();
    SetUp();
    LayRuns(40, 1.5f, true);
    EXPECT_GT(Run(600), 555) << "cut corners";
}

TEST_F(GroundJoinTest, TheRunnerRunsOverTheJoinsOfTheShippedPieces) {
    // Three copies of a hazard-free piece end to end: their own joins and the two between them.
    platform::ContentLoader content(engine->GetScene(), std::string(ARDO_SOURCE_DIR) + "/assets");
    platform::GameObject* meadow = content.LoadTemplate("templates/pieces/meadow.json");
    for (int i = 0; i < 3; ++i) platform::Instantiate(*meadow, {500.0f + 24 * i, 0, 0}, 0);
    Run(0);
    for (int frame = 0; frame < 720 && ardo->transform().Position().x < 560; ++frame) Frames(1);
    EXPECT_GT(ardo->transform().Position().x, 560) << "past both joins between the pieces, at x 524 and 548";
    EXPECT_FALSE(ardo->IsDead());
}

}  // namespace
