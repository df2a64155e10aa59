// Copies of templates: whole trees, references inside re-pointed, references outside kept.
#include <gtest/gtest.h>

#include "platform/core/engine.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/reflect/loader.hpp"
#include "support/probe.hpp"

namespace {

const std::string kFixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";

TEST(InstantiateTest, CopiesTheTreeAndRepointsReferencesInsideIt) {
    test::RegisterTestTypes();
    test::Probe::Journal().clear();
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    platform::Scene& scene = engine.GetScene();
    platform::ContentLoader loader(scene, kFixtures);
    platform::GameObject* spike = loader.LoadTemplate("templates/spike.json");
    auto* outside = scene.CreateObject("Outside")->AddComponent<test::Probe>();
    outside->label = "outside";
    test::Probe::Journal().clear();

    auto* original = spike->GetComponent<test::Probe>();
    original->target = &outside->gameObject();  // a reference out of the tree

    platform::GameObject* copy = platform::Instantiate(*spike, {5, 1, 0}, 45, &outside->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_EQ(copy->Name(), "Spike");
    EXPECT_EQ(copy->Tag(), "Hazard");
    EXPECT_TRUE(copy->transform().Position() == platform::Vector3(5, 1, 0));
    EXPECT_FLOAT_EQ(copy->transform().Rotation(), 45);
    EXPECT_EQ(copy->transform().Parent(), &outside->transform());

    auto* probe = copy->GetComponent<test::Probe>();
    auto* tip = copy->transform().Find("Tip")->gameObject().GetComponent<test::Probe>();
    EXPECT_EQ(probe->label, "spike");
    EXPECT_EQ(probe->partner.Get(), tip) << "re-pointed to the copy's tip";
    EXPECT_NE(probe->partner.Get(), original->partner.Get());
    EXPECT_EQ(probe->target.Get(), &outside->gameObject()) << "kept: it points out of the tree";

    auto* base = copy->transform().Find("Base");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(base->gameObject().ActiveSelf()) << "an inactive original gives an inactive copy";
    EXPECT_EQ(test::Probe::Journal(),
              (std::vector<std::string>{"spike.Awake", "spike.OnEnable", "tip.Awake", "tip.OnEnable"}));

    probe->Poke();
    EXPECT_EQ(tip->hits, 1) << "wired listeners are re-pointed too";
    EXPECT_EQ(original->partner->hits, 0);

    auto* tipCopy = platform::Instantiate(*original->partner.Get(), {0, 0, 0}, 0);
    ASSERT_NE(tipCopy, nullptr);
    EXPECT_EQ(tipCopy->label, "tip") << "copying a component copies its object and returns the copy's component";
}

}  // namespace
