/*
 * Drives the end-of-run displays through a whole run: DieAt starts and ends it, AwaitEnd lets the
 * announcement come, StartOver readies the next. The steps build on each other in that order.
 */
#include "support/display_scene.hpp"

#include "platform/core/scene.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "support/game_engine.hpp"
#include "world/collectables/coin.hpp"

namespace test {

void DisplaySceneTest::SetUp() {
    engine = MakeGameEngine();
    ASSERT_NE(engine, nullptr);
    platform::ContentLoader loader(engine->GetScene(), FixturesDir());
    loader.LoadScene(FixturesDir() + "/scenes/displays.scene.json");
    game = Tolvane::GameManager::Singleton();
    runner = engine->GetScene().FindObjectOfType<TestCharacter>();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(runner, nullptr);
}

platform::GameObject* DisplaySceneTest::Object(const std::string& name) const {
    return engine->GetScene().Find(name, true);
}

void DisplaySceneTest::Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame();
}

void DisplaySceneTest::Call(platform::Object& target, const char* operation) {
    std::string error;
    // Invoke finds the operation by name; a failure is reported with its name and the test goes
    // on.
    EXPECT_TRUE(platform::TypeRegistry::Global().Invoke(target, operation, {}, error)) << operation << ": " << error;
}

void DisplaySceneTest::CollectCoins(int n) {
    for (int i = 0; i < n; ++i) Tolvane::Collectables::Coin::OnCoinCollected.Raise(nullptr);
}

void DisplaySceneTest::DieAt(float score) {
    game->StartGame();
    runner->SetX(score);
    // One frame between move and death lets per-frame updates see the new x.
    Frames(1);
    runner->Die();
}

// 1.2 s at 60 frames a second is about 72 frames; two more cover the fraction the cast drops.
void DisplaySceneTest::AwaitEnd() { Frames(static_cast<int>(Tolvane::GameManager::END_OF_RUN_PAUSE * 60) + 2); }

void DisplaySceneTest::StartOver() {
    game->Reset();
    runner->SetX(0);
    runner->Reset();
}

}  // namespace test
