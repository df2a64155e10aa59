/*
 * Drives a key shortcut through real platform events and engine frames and checks how often its
 * pressed event fires. Most tests load a small JSON scene in which the shortcut calls a counting
 * component by name; the last one wires the same pair in code. Each then sends events, runs a
 * frame so that the shortcut can react, and compares the counter. The counter type has to be
 * registered before a scene is loaded, which the fixture's constructor sees to.
 */
#include "platform/input/key_shortcut.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/time.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/reflect/registry.hpp"
#include "tests/platform/input/input_test_support.hpp"

namespace platform::input_test {
namespace {

/// Counts the calls a wired event makes to it.
class CallCounter : public Component {
public:
    void Count() { ++calls; }
    void Describe(Fields& f) override {
        Component::Describe(f);
        // This string is the name that the scene's "call" entry and AddListener look up, so all
        // three must agree.
        f.Operation("Count", &CallCounter::Count);
    }
    int calls = 0;
};

class KeyShortcutTest : public InputTest {
protected:
    KeyShortcutTest() { TypeRegistry::Global().Register<CallCounter>("InputTestCallCounter"); }

    /// A scene with a counter and a shortcut wired to it, loaded from data as the game's scenes are.
    CallCounter& LoadShortcut(const std::string& fields) {
        // The caller's fields are spliced in as raw JSON without a trailing comma, because the
        // text that follows supplies it. The returned counter belongs to the engine's scene.
        const auto root = TempFolder();
        const std::string path = WriteFile(root / "scenes" / "shortcut.json", R"({"objects": [
            {"id": "counter", "name": "Counter", "components": [{"type": "InputTestCallCounter"}]},
            {"name": "Pause", "components": [{"type": "KeyShortcut", )" + fields + R"(,
                "m_OnPressed": [{"target": "#counter", "call": "Count"}]}]}
        ]})");
        ContentLoader loader(engine.GetScene(), root.string());
        loader.LoadScene(path);
        return *engine.GetScene().Find("Counter")->GetComponent<CallCounter>();
    }
};

TEST_F(KeyShortcutTest, RaisesOncePerPressWhileTimeStandsStill) {
    CallCounter& counter = LoadShortcut(R"("m_Key": "Escape")");
    Time::SetTimeScale(0);
    Frame();
    Send(KeyEvent("Escape", true));
    Frame();
    Frame();
    EXPECT_EQ(counter.calls, 1);
    // Release and new press arrive between two frames, so the key is down at both; the shortcut
    // must still see a second press.
    Send(KeyEvent("Escape", false));
    Send(KeyEvent("Escape", true));
    Frame();
    EXPECT_EQ(counter.calls, 2);
    Send(KeyEvent("Space", true));
    Frame();
    EXPECT_EQ(counter.calls, 2);
}

TEST_F(KeyShortcutTest, ControllerButtonRaisesToo) {
    CallCounter& counter = LoadShortcut(R"("m_Key": "Escape", "m_ControllerButton": "start")");
    Frame();
    Send(PadButtonEvent(0, "start", true));
    Frame();
    EXPECT_EQ(counter.calls, 1);
    // The first controller's button is still held here. Escape and a second controller then go
    // down in one frame and raise the count from 1 to 2, not to 3.
    Send(KeyEvent("Escape", true));
    Send(PadButtonEvent(1, "start", true));
    Frame();
    EXPECT_EQ(counter.calls, 2);  // both at once are one press
}

TEST_F(KeyShortcutTest, UnknownKeyIsReportedOnceAndNeverRaises) {
    CallCounter& counter = LoadShortcut(R"("m_Key": "Escpae")");
    Send(KeyEvent("Escape", true));
    // Two frames run so that a message repeated every frame would show up as a count of 2.
    Frame();
    Frame();
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(LogCount("'Escpae'"), 1);
}

TEST_F(KeyShortcutTest, MadeInCodeWithItsKeySetAfterwards) {
    GameObject* object = engine.GetScene().CreateObject("Sound");
    auto* counter = object->AddComponent<CallCounter>();
    auto* shortcut = object->AddComponent<KeyShortcut>();
    // The component already exists without a key at this point; that must not be logged as an
    // error before the key arrives.
    shortcut->SetKey("M");
    shortcut->OnPressed().AddListener(*counter, "Count");
    Send(KeyEvent("M", true));
    Frame();
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(LogCount("KeyShortcut"), 0);
}

}  // namespace
}  // namespace platform::input_test
