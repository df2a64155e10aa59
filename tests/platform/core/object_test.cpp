// Objects' lives as references see them, while the memory of the gone is handed to newcomers.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scene.hpp"

namespace {

// Destroys twenty objects, creates twenty more that may be given the same memory, and checks that
// references to the old ones stay empty while those to the new ones work. The id tells the new
// parts apart.
struct Part : platform::Component {
    int id = 0;
};

TEST(ObjectTest, AReferenceToTheGoneStaysNoneWhenNewObjectsTakeItsMemory) {
    platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
    platform::Scene& scene = engine.GetScene();
    std::vector<platform::Ref<Part>> gone;
    std::vector<platform::Ref<platform::GameObject>> goneObjects;
    for (int i = 0; i < 20; ++i) {
        platform::GameObject* o = scene.CreateObject("Old");
        gone.emplace_back(o->AddComponent<Part>());
        goneObjects.emplace_back(o);
        platform::Destroy(o);
    }
    // Destroy only queues the objects; this carries it out without running a frame, so the old
    // ones are gone before the new are made.
    scene.ProcessDestroys();
    std::vector<platform::Ref<Part>> fresh;
    for (int i = 0; i < 20; ++i) {
        auto* part = scene.CreateObject("New")->AddComponent<Part>();
        // Ids start at 1, so a part left at its default 0 cannot pass.
        part->id = i + 1;
        fresh.emplace_back(part);
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(gone[static_cast<std::size_t>(i)]) << i;
        EXPECT_FALSE(goneObjects[static_cast<std::size_t>(i)]) << i;
        ASSERT_TRUE(fresh[static_cast<std::size_t>(i)]);
        EXPECT_EQ(fresh[static_cast<std::size_t>(i)]->id, i + 1);
    }
}

}  // namespace
