// The input lines of a headless script, run as the run loop runs them: at the start of their frame.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/app/input_script.hpp"
#include "platform/app/script.hpp"
#include "platform/core/time.hpp"
#include "tests/platform/input/input_test_support.hpp"

namespace platform::input_test {
namespace {

class InputScriptTest : public InputTest {
protected:
    // The input commands must be registered before Load checks a script that uses them. The
    // constructor runs anew for each test, so registering them repeatedly has to be harmless.
    InputScriptTest() { RegisterInputScriptCommands(); }

    /// Loads the lines as a script; the check's message, or empty.
    std::string Load(const std::string& lines) {
        const std::string path = WriteFile(TempFolder() / "run.jsonl", lines);
        std::string error;
        // An empty result stands for success, so a failure that left no message is given one here
        // and cannot pass as a good load.
        if (!script.Load(path, engine.GetScene(), error)) return error.empty() ? "failed without a message" : error;
        // The hook is set only after a successful load. It plays the lines of the current frame
        // before the rest of that frame runs, and it holds this fixture, so frames may run only
        // while the fixture lives.
        engine.SetFrameStartHook([this] { script.RunFrame(Time::FrameCount()); });
        return {};
    }

    Script script;
};

TEST_F(InputScriptTest, PressAndReleaseHoldAButtonBetweenTheirFrames) {
    ASSERT_EQ(Load(R"({"frame": 2, "press": "Jump"}
{"frame": 4, "release": "Jump"}
{"frame": 5, "press": "Roll"}
)"),
              "");
    std::vector<std::string> seen;
    for (int frame = 0; frame < 6; ++frame) {
        Frame();
        ASSERT_EQ(Time::FrameCount(), frame);
        // The states of a frame are joined into one word: "downheld" in frame 2 means that the
        // press and the hold are seen together, while in frame 4 only "up" remains.
        seen.push_back(std::string(Input::GetButtonDown("Jump") ? "down" : "") + (Input::GetButton("Jump") ? "held" : "") +
                       (Input::GetButtonUp("Jump") ? "up" : "") + (Input::GetButtonDown("Roll") ? "roll" : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", "", "downheld", "held", "up", "roll"}));
}

TEST_F(InputScriptTest, AxisLineHoldsItsValueUntilTheNext) {
    ASSERT_EQ(Load(R"({"frame": 1, "axis": "Horizontal", "value": -1}
{"frame": 3, "axis": "Horizontal", "value": 0.5}
)"),
              "");
    std::vector<float> values;
    for (int frame = 0; frame < 5; ++frame) {
        // The Right key alone would pull the axis the other way, yet frame 2 must still read -1
        // from the line of frame 1.
        if (frame == 2) Send(KeyEvent("Right", true));  // the override wins over the keys
        Frame();
        values.push_back(Input::GetAxis("Horizontal"));
    }
    EXPECT_EQ(values, (std::vector<float>{0, -1, -1, 0.5f, 0.5f}));
}

TEST_F(InputScriptTest, KeyLineIsPressedAndReleasedInItsFrame) {
    ASSERT_EQ(Load(R"({"frame": 1, "key": "Return"})"), "");
    Frame();
    EXPECT_FALSE(Input::GetKeyDown("Return"));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("Return"));
    // Both edges are seen in the same frame, while GetKey is already false because the release has
    // been applied by the time it is read.
    EXPECT_TRUE(Input::GetKeyUp("Return"));
    EXPECT_FALSE(Input::GetKey("Return"));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown("Return"));
}

TEST_F(InputScriptTest, TouchLinesDriveSeveralFingers) {
    // Lines without an id all drive one finger, and id 1 drives another. Frame 4 has two lines,
    // and both must take effect in it.
    ASSERT_EQ(Load(R"({"frame": 0, "touch": "began", "x": 640, "y": 360}
{"frame": 1, "touch": "began", "x": 100, "y": 50, "id": 1}
{"frame": 2, "touch": "moved", "x": 700, "y": 300}
{"frame": 3, "touch": "stationary", "id": 1}
{"frame": 4, "touch": "ended", "x": 710, "y": 310}
{"frame": 4, "touch": "cancelled", "id": 1}
{"frame": 6, "touch": "moved", "x": 1, "y": 1, "id": 7}
)"),
              "");
    struct Expected {
        int count;
        TouchPhase first, second;
        Vector2 firstAt;
    };
    // The index is the frame number. In frame 1 the first finger has no line and becomes
    // Stationary by itself. Touches that ended in frame 4 are gone in frame 5. In the first row
    // the second phase is only a filler, as the count is 1.
    const Expected frames[] = {
        {1, TouchPhase::Began, TouchPhase::Began, {640, 360}},
        {2, TouchPhase::Stationary, TouchPhase::Began, {640, 360}},
        {2, TouchPhase::Moved, TouchPhase::Stationary, {700, 300}},
        {2, TouchPhase::Stationary, TouchPhase::Stationary, {700, 300}},
        {2, TouchPhase::Ended, TouchPhase::Cancelled, {710, 310}},
        {0, {}, {}, {}},
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        Frame();
        ASSERT_EQ(Input::TouchCount(), frames[i].count) << "frame " << i;
        // With no touch down there is nothing to ask GetTouch for.
        if (frames[i].count == 0) continue;
        EXPECT_EQ(Input::GetTouch(0).phase, frames[i].first) << "frame " << i;
        EXPECT_EQ(Input::GetTouch(0).position, frames[i].firstAt) << "frame " << i;
        if (frames[i].count > 1) {
            EXPECT_EQ(Input::GetTouch(1).phase, frames[i].second) << "frame " << i;
            EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
        }
    }
    Frame();  // a touch that never began: said in the log, nothing else
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(LogCount("touch 7 moved but it is not down"), 1);
}

TEST_F(InputScriptTest, ButtonsAreCheckedAgainstTheRunsBindings) {
    InputBindings bindings = InputBindings::Defaults();
    // An entry without any keys is enough to make the name known. The bindings must be set before
    // Load, because the names are checked there.
    bindings.buttons["Pause"] = {};
    service.SetBindings(bindings);
    EXPECT_EQ(Load(R"({"frame": 1, "press": "Pause"})"), "");
}

struct BadLine {
    const char* line;
    const char* what;
};
// GoogleTest prints a parameter through this operator, so a failing case shows its script line
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const BadLine& c) { return out << c.line; }

class InputScriptCheckTest : public InputScriptTest, public testing::WithParamInterface<BadLine> {};

TEST_P(InputScriptCheckTest, NamesTheLineAndWhatIsWrong) {
    const std::string error = Load(std::string("{\"frame\": 0, \"press\": \"Jump\"}\n") + GetParam().line + "\n");
    EXPECT_NE(error.find("run.jsonl:2: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().what), std::string::npos) << error;
}

// In the last case the key contains a real line break once the JSON is read. The message must show
// it as a backslash and an n, so that the error stays on one line.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptCheckTest,
    testing::Values(BadLine{R"({"frame": 1, "press": "Jupm"})", "needs a button: Fire, Guard, Jump, Roll"},
                    BadLine{R"({"frame": 1, "release": 3})", "needs a button"},
                    BadLine{R"({"frame": 1, "press": "Jump", "hold": 3})", "unknown key 'hold'"},
                    BadLine{R"({"frame": 1, "key": "Retrun"})", "SDL key name"},
                    BadLine{R"({"frame": 1, "key": ""})", "SDL key name"},
                    BadLine{R"({"frame": 1, "focus": "lost"})", "/focus: expected true or false"},
                    BadLine{R"({"frame": 1, "focus": false, "for": 3})", "unknown key 'for'"},
                    BadLine{R"({"frame": 1, "axis": "Sideways", "value": 1})", "no axis"},
                    BadLine{R"({"frame": 1, "axis": "Horizontal", "value": 2})", "-1 to 1"},
                    BadLine{R"({"frame": 1, "axis": "Horizontal"})", "-1 to 1"},
                    BadLine{R"({"frame": 1, "touch": "tapped", "x": 1, "y": 2})", "began, moved"},
                    BadLine{R"({"frame": 1, "touch": "began"})", "\"x\" and \"y\""},
                    BadLine{R"({"frame": 1, "touch": "moved", "x": 5})", "\"x\" and \"y\""},
                    BadLine{R"({"frame": 1, "touch": "began", "x": "left", "y": 2})", "/x: expected a number"},
                    BadLine{R"({"frame": 1, "touch": "began", "x": 1, "y": 2, "id": -1})", "/id: "},
                    BadLine{"{\"frame\": 1, \"press\": \"Jump\", \"ho\\nld\": 3}", "unknown key 'ho\\nld'"}));

}  // namespace
}  // namespace platform::input_test
