// The coin picture beside the count, in the displays' fixture scene.
#include "ui/ui_coin_image.hpp"

#include "platform/anim/animator.hpp"
#include "platform/particles/particle_system.hpp"
#include "support/display_scene.hpp"

namespace {

using Tolvane::UI::UICoinImage;

class UICoinImageTest : public test::DisplaySceneTest {};

TEST_F(UICoinImageTest, PlaysCollectPerCoinAndStartsItsSparkleOnRequest) {
    auto* image = Get<UICoinImage>("CoinImage");
    ASSERT_NE(image, nullptr);
    auto* animator = image->GetComponent<platform::Animator>();
    ASSERT_NE(image->ParticleSystem(), nullptr);
    // The emitter must be idle at first, or the later checks could not tell who started it.
    EXPECT_FALSE(image->ParticleSystem()->IsPlaying());
    CollectCoins(1);
    // The trigger is read while still set; one coin is enough to raise it.
    EXPECT_TRUE(animator->GetTrigger("Collect"));
    EXPECT_FALSE(image->ParticleSystem()->IsPlaying()) << "the sparkle is the animation's to start";
    Call(*image, "PlayParticleSystem");
    EXPECT_TRUE(image->ParticleSystem()->IsPlaying());
}

// The object carries the component alone, with neither animator nor particle system. The test
// passes if both the direct call and the coin event get through without a crash.
TEST_F(UICoinImageTest, WithoutAnEmitterPlayingTheSparkleDoesNothing) {
    auto* image = engine->GetScene().CreateObject("Bare")->AddComponent<UICoinImage>();
    image->PlayParticleSystem();
    CollectCoins(1);  // and no animator either
    SUCCEED();
}

}  // namespace
