// The autoplay bot jumps before the ground ends and not while there is ground ahead, sees only what
// the camera shows, and presses no sooner than its reaction time after it could have seen.
#include "game/auto_player.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/physics/physics_2d.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/render/camera.hpp"
#include "support/character_scene.hpp"
#include "support/game_engine.hpp"

namespace {

class AutoPlayerTest : public test::CharacterScene {
protected:
    struct Jump {
        float seenX = -1;     // the runner's x when the ground's end first came into view
        float takeOffX = -1;  // and when it left the ground
    };

    /// Runs at the end of the ground (x 40) from x 20 with the camera's view narrowed to `viewSize`.
    Jump RunToTheEdge(float reactionTime, float viewSize) {
        auto* bot = engine->GetScene().CreateObject("Bot")->AddComponent<Tolvane::AutoPlayer>();
        bot->m_ReactionTime = reactionTime;
        platform::Camera* camera = platform::Camera::Main();
        camera->SetOrthographicSize(viewSize);
        StartWithoutZibbo();
        Teleport(&ardo->gameObject(), {20, 1.2f, 0});
        Jump jump;
        for (int i = 0; i < 240 && ardo->transform().Position().x < 41; ++i) {
            Frames(1);
            const platform::Vector3 p = ardo->transform().Position();
            const float viewRight = camera->transform().Position().x + camera->OrthographicSize() * camera->Aspect();
            if (jump.seenX < 0 && viewRight >= 40) jump.seenX = p.x;
            if (jump.takeOffX < 0 && body->Velocity().y > 5) jump.takeOffX = p.x;
            if (p.x < 37) highestBeforeEdge = std::max(highestBeforeEdge, p.y);
        }
        return jump;
    }

    float highestBeforeEdge = 0;
};

TEST_F(AutoPlayerTest, JumpsAtTheEdgeOfTheGroundOnly) {
    const Jump jump = RunToTheEdge(0.15f, 6);
    EXPECT_LT(highestBeforeEdge, 1.3f) << "no jump while the ground goes on";
    EXPECT_GT(jump.takeOffX, 37) << "it jumps near the edge";
    EXPECT_LT(jump.takeOffX, 40.35f) << "and while its feet still touch the ground";
}

TEST_F(AutoPlayerTest, PressesAReactionTimeAfterTheEdgeComesIntoView) {
    // A view so narrow that the edge shows late: the press waits for the reaction time after that.
    // Slow enough, the runner is over the edge before it could press, and a press in the air is
    // no jump: then it may not jump at all, but never sooner.
    for (const float reaction : {0.15f, 0.4f}) {
        SCOPED_TRACE(reaction);
        TearDown();
        SetUp();
        const Jump jump = RunToTheEdge(reaction, 1.5f);
        ASSERT_GT(jump.seenX, 0);
        if (reaction < 0.2f) {
            ASSERT_GT(jump.takeOffX, 0) << "it still jumps";
        }
        if (jump.takeOffX < 0) continue;
        const float speed = ardo->RunSpeed();
        EXPECT_GE(jump.takeOffX, jump.seenX + speed * reaction - 0.05f);
    }
}

TEST_F(AutoPlayerTest, JumpsOverAHazardOnTheGroundOnlyOnceItIsInView) {
    // A saw on the ground at x 30, well before the edge: the bot must see it as a hazard, clear it, and
    // leave the ground no sooner than its reaction time after the saw came into view.
    platform::ContentLoader loader(engine->GetScene(), test::FixturesDir());
    const platform::RaycastHit2D ground = platform::Physics2D::Raycast({30, 5}, {0, -1}, 10);
    ASSERT_NE(ground.collider, nullptr);
    platform::GameObject* saw = platform::Instantiate(*loader.LoadTemplate("templates/world/saw.json"),
                                                      {30, ground.point.y + 0.3f, 0}, 0);
    ASSERT_NE(saw, nullptr);
    auto* bot = engine->GetScene().CreateObject("Bot")->AddComponent<Tolvane::AutoPlayer>();
    platform::Camera* camera = platform::Camera::Main();
    camera->SetOrthographicSize(2);
    StartWithoutZibbo();
    Teleport(&ardo->gameObject(), {20, 1.2f, 0});
    float seenX = -1, takeOffX = -1;
    for (int i = 0; i < 180 && ardo->transform().Position().x < 33 && !ardo->IsDead(); ++i) {
        Frames(1);
        const float viewRight = camera->transform().Position().x + camera->OrthographicSize() * camera->Aspect();
        if (seenX < 0 && viewRight >= 29.5f) seenX = ardo->transform().Position().x;
        if (takeOffX < 0 && body->Velocity().y > 5) takeOffX = ardo->transform().Position().x;
    }
    EXPECT_FALSE(ardo->IsDead()) << "the saw was jumped";
    EXPECT_GT(ardo->transform().Position().x, 31) << "and passed";
    ASSERT_GT(seenX, 0);
    ASSERT_GT(takeOffX, 0);
    EXPECT_GE(takeOffX, seenX + ardo->RunSpeed() * bot->m_ReactionTime - 0.05f);
    EXPECT_LT(takeOffX, 30) << "the jump is for the saw, not for the edge";
}

TEST_F(AutoPlayerTest, ProofsChangeNoPress) {
    // Spikes on the ground, a mace going up and down on its path and the edge of the ground: the bot
    // plays it settling what is sure at a glance and imagining everything in full, and the runner goes
    // the same way to the last bit, frame by frame.
    const auto play = [this](bool proofs) {
        TearDown();
        SetUp();
        platform::ContentLoader loader(engine->GetScene(), test::FixturesDir());
        const platform::RaycastHit2D ground = platform::Physics2D::Raycast({26, 5}, {0, -1}, 10);
        EXPECT_NE(ground.collider, nullptr);
        const float top = ground.point.y;
        EXPECT_NE(platform::Instantiate(*loader.LoadTemplate("templates/world/spike.json"), {26, top + 0.2f, 0}, 0), nullptr);
        EXPECT_NE(platform::Instantiate(*loader.LoadTemplate("templates/world/mace.json"), {33, top, 0}, 0), nullptr);
        auto* bot = engine->GetScene().CreateObject("Bot")->AddComponent<Tolvane::AutoPlayer>();
        bot->SetProofs(proofs);
        StartWithoutZibbo();
        Teleport(&ardo->gameObject(), {20, 1.2f, 0});
        std::vector<platform::Vector3> way;
        float fastestRise = 0;
        for (int i = 0; i < 300 && !ardo->IsDead(); ++i) {
            Frames(1);
            way.push_back(ardo->transform().Position());
            fastestRise = std::max(fastestRise, body->Velocity().y);
        }
        EXPECT_GT(fastestRise, 5) << "the bot jumped";
        return std::pair{way, bot->Proofs()};
    };
    const auto [proved, proofs] = play(true);
    const auto [imagined, none] = play(false);
    EXPECT_GT(proofs, 0);
    EXPECT_EQ(none, 0);
    ASSERT_EQ(proved.size(), imagined.size());
    for (std::size_t i = 0; i < proved.size(); ++i) {
        ASSERT_EQ(proved[i].x, imagined[i].x) << "frame " << i;
        ASSERT_EQ(proved[i].y, imagined[i].y) << "frame " << i;
    }
}

}  // namespace
