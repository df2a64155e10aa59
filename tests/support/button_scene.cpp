/*
 * Plays the menu buttons' scene for one test, from engine start to shutdown, on scripted touches.
 * A touch only reaches the buttons when a frame runs, so Tap runs one after each half.
 */
#include "support/button_scene.hpp"

#include "platform/audio/listener.hpp"
#include "platform/core/scene.hpp"
#include "platform/input/input_service.hpp"
#include "platform/reflect/loader.hpp"
#include "support/game_engine.hpp"

namespace test {

void ButtonSceneTest::SetUp() {
    // The sink goes in before the engine exists, so start-up messages are caught too.
    previousSink = platform::SetLogSink(log);
    platform::AudioListener::SetVolume(1);
    engine = MakeGameEngine();
    ASSERT_TRUE(engine);
    platform::ContentLoader loader(engine->GetScene(), FixturesDir());
    loader.LoadScene(FixturesDir() + "/scenes/buttons.scene.json");
    Frames(2);  // laid out, and the boxes over their widgets
}

void ButtonSceneTest::TearDown() {
    // TearDown also runs when SetUp stopped at its assertion, and the engine is then null.
    if (engine) engine->Shutdown();
    platform::SetLogSink(previousSink);
    platform::AudioListener::SetVolume(1);
}

platform::GameObject* ButtonSceneTest::Object(const std::string& name) const {
    return engine->GetScene().Find(name, true);
}

void ButtonSceneTest::Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame();
}

void ButtonSceneTest::Touch(int id, platform::TouchPhase phase, platform::Vector2 at) {
    // Tap's release names no position, so it is passed on as not placed.
    const bool placed = phase == platform::TouchPhase::Began || phase == platform::TouchPhase::Moved;
    platform::InputService::Current()->ScriptTouch(id, phase, at, placed);
}

void ButtonSceneTest::Tap(platform::Vector2 at) {
    Touch(0, platform::TouchPhase::Began, at);
    Frames(1);
    Touch(0, platform::TouchPhase::Ended);
    Frames(1);
}

int ButtonSceneTest::LogCount(const std::string& text) const {
    int n = 0;
    // A line counts once however often it holds the text.
    for (const std::string& line : log->Lines()) n += line.find(text) != std::string::npos;
    return n;
}

}  // namespace test
