// Water: a drowning without blood, the character's own splash a unit below it for the splash's
// duration, and the splash sound.
#include "world/world_scene.hpp"

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"

namespace {

class WaterTest : public test::WorldScene {};

TEST_F(WaterTest, SplashesBelowTheDrownedCharacterForTheSplashesDuration) {
    Spawn("templates/world/water.json", {3, 0.5f, 0});
    auto* runner = Find<test::Victim>("Runner");
    // Set off from the water's own x and z, so the splash position checked below can match the
    // character's and not the water's.
    Place(runner->gameObject(), {3.5f, 2.5f, 0.25f});
    game->StartGame();
    ASSERT_TRUE(FramesUntil([&] { return runner->dies > 0; }, 60));
    EXPECT_EQ(runner->bloodyDies, 0);
    // Read after the death, because the character has been falling since it was placed.
    const platform::Vector3 drowned = runner->transform().Position();
    platform::GameObject* splash = Object("Splash");
    ASSERT_NE(splash, nullptr);
    // The splash must be a live copy and not the template, and it has no parent, so it stays where
    // it was put.
    EXPECT_FALSE(splash->IsTemplate());
    EXPECT_EQ(splash->transform().Position(), (platform::Vector3{drowned.x, drowned.y - 1, drowned.z}));
    EXPECT_FLOAT_EQ(splash->transform().Rotation(), 0);
    EXPECT_EQ(splash->transform().Parent(), nullptr);
    EXPECT_GT(splash->GetComponent<platform::ParticleSystem>()->ParticleCount(), 0);
    auto* die = Find<platform::AudioSource>("Die");
    EXPECT_EQ(die->Clip(), dynamic_cast<platform::AudioClip*>(loader->LoadAsset("sounds/land1.json")));
    EXPECT_TRUE(die->IsPlaying());

    // 29 frames are 0.483 s, just short of 0.5 s; two more make 0.517 s, just past it.
    Frames(29);
    EXPECT_NE(Object("Splash"), nullptr) << "the splash lasts its 0.5 s";
    Frames(2);
    EXPECT_EQ(Object("Splash"), nullptr);
}

TEST_F(WaterTest, DrownsACharacterWithoutASplashAllTheSame) {
    Spawn("templates/world/water.json", {3, 0.5f, 0});
    auto* stranger = Find<test::Victim>("Stranger");  // authored without a splash, and not the runner
    Place(stranger->gameObject(), {3, 2.5f, 0});
    game->StartGame();
    ASSERT_TRUE(FramesUntil([&] { return stranger->dies > 0; }, 60));
    // A missing splash must not hold up the rest: the death and the sound still come.
    EXPECT_EQ(Count("Splash"), 0);
    EXPECT_TRUE(Find<platform::AudioSource>("Die")->IsPlaying());
}

}  // namespace
