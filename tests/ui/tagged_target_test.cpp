// The tagged target the second-chance controls keep.
#include "ui/tagged_target.hpp"

#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/scene.hpp"

namespace {

using Tolvane::UI::TaggedTarget;

// The scene starts with nothing under the tag, so the first SetEnable has no object to act on and
// Get stays null.
TEST(TaggedTargetTest, WithoutAnObjectNothingHappensAndTheLookupIsTriedAgain) {
    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    platform::Scene& scene = engine.GetScene();
    TaggedTarget target("Coin");
    target.SetEnable(scene, false);
    EXPECT_EQ(target.Get(), nullptr);

    platform::GameObject* inactive = scene.CreateObject("Inactive");
    inactive->SetTag("Coin");
    inactive->SetActive(false);
    // The only tagged object is inactive, so this lookup fails too. Had it been found, this call
    // would have switched it on.
    target.SetEnable(scene, true);
    EXPECT_FALSE(inactive->ActiveSelf()) << "the lookup sees only active objects";

    platform::GameObject* button = scene.CreateObject("Button");
    button->SetTag("Coin");
    // The earlier misses were not kept, so this call searches again and finds the active button.
    // Get still returns it once it is off.
    target.SetEnable(scene, false);
    EXPECT_EQ(target.Get(), button);
    EXPECT_FALSE(button->ActiveSelf());
}

TEST(TaggedTargetTest, ADestroyedTargetIsLookedUpAgain) {
    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    platform::Scene& scene = engine.GetScene();
    platform::GameObject* first = scene.CreateObject("First");
    first->SetTag("Respawn");
    TaggedTarget target("Respawn");
    ASSERT_EQ(target.Find(scene), first);
    scene.Destroy(first);
    // The frame runs between Destroy and the check, after which the kept target reads as null.
    engine.RunFrame();
    EXPECT_EQ(target.Get(), nullptr);
    platform::GameObject* second = scene.CreateObject("Second");
    second->SetTag("Respawn");
    // No Find is needed first: SetEnable does the new lookup itself.
    target.SetEnable(scene, false);
    EXPECT_FALSE(second->ActiveSelf());
}

}  // namespace
