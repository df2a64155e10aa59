/*
 * Feeds made-up SDL events to the input service and checks what the static Input calls answer
 * after each frame. Events sent between two frames take effect together at the next Frame, so the
 * order of Send, Frame and read is what each test is about. The tests go from button edges, names
 * and focus through default bindings and axes to bindings read from a scene, then touches and
 * controllers. The fixture's service and engine are shared by the helpers, while a few tests run
 * without the fixture to see the service absent, starting and stopping.
 */
#include "platform/input/input_service.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/reflect/loader.hpp"
#include "tests/platform/input/input_test_support.hpp"

namespace platform::input_test {
namespace {

// ---- Buttons across frames ----

using InputButtonsTest = InputTest;

// Both events arrive before one Frame. The edges are kept although the key is already up again, so
// a quick tap is not lost, while the held state shows where the key ended.
TEST_F(InputButtonsTest, PressAndReleaseWithinOneFrameReadsAsDownAndUpInThatFrameOnly) {
    Send(KeyEvent("Space", true));
    Send(KeyEvent("Space", false));
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_FALSE(Input::GetButtonUp("Jump"));
}

// The frame that reports the release no longer reads as held: up and held are not true together
// here.
TEST_F(InputButtonsTest, HeldButtonIsDownOnlyInItsFirstFrameAndUpOnlyInItsLast) {
    Send(KeyEvent("Left Shift", true));
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Roll"));
    EXPECT_TRUE(Input::GetButton("Roll"));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Roll"));
    EXPECT_TRUE(Input::GetButton("Roll"));
    Send(KeyEvent("Left Shift", false));
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Roll"));
    EXPECT_FALSE(Input::GetButton("Roll"));
}

// However a button is pressed and let go, its edges last one frame each, and the quiet frames around
// them read no edge: nothing pressed since leaves nothing to clear.
enum class PressBy { Key, OnScreen, Script };

// Runs the same sequence for each way of pressing, so a key, an on-screen button and a script must
// give the same edges.
class InputEdgeTest : public InputTest, public ::testing::WithParamInterface<PressBy> {
protected:
    // The key reaches Jump through the default bindings; the other two hold the button by name,
    // each as its own holder.
    void Press(bool held) {
        switch (GetParam()) {
            case PressBy::Key: Send(KeyEvent("Space", held)); break;
            case PressBy::OnScreen: service.HoldButton("Jump", InputService::Holder::OnScreen, held); break;
            case PressBy::Script: service.HoldButton("Jump", InputService::Holder::Script, held); break;
        }
    }
    // Three frames rather than one, so an edge that came back or was cleared late would show.
    void ExpectQuietFrames(bool held) {
        for (int i = 0; i < 3; ++i) {
            Frame();
            EXPECT_FALSE(Input::GetButtonDown("Jump")) << i;
            EXPECT_FALSE(Input::GetButtonUp("Jump")) << i;
            EXPECT_EQ(Input::GetButton("Jump"), held) << i;
        }
    }
};

TEST_P(InputEdgeTest, EachEdgeLastsOneFrameBetweenQuietOnes) {
    ExpectQuietFrames(false);
    Press(true);
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    // Begins with a new Frame, so the down edge just read must already be gone while the button
    // stays held.
    ExpectQuietFrames(true);
    Press(false);
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    ExpectQuietFrames(false);
}

INSTANTIATE_TEST_SUITE_P(Ways, InputEdgeTest, ::testing::Values(PressBy::Key, PressBy::OnScreen, PressBy::Script));

// Space and W are both bound to Jump. The button counts as held while either is down, so the
// second key gives no down edge and letting go of the first gives no up edge; the edge comes when
// W goes too.
TEST_F(InputButtonsTest, AnotherSourceOfAHeldButtonMakesNoNewPressAndKeepsItHeld) {
    Send(KeyEvent("Space", true));
    Frame();
    Send(KeyEvent("W", true));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    Send(KeyEvent("Space", false));
    Frame();
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetButtonUp("Jump"));
    Send(KeyEvent("W", false));
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

TEST_F(InputButtonsTest, KeyRepeatIsNoNewPress) {
    Send(KeyEvent("Space", true));
    Frame();
    // SDL sends repeated key-down events while a key is held; taken as presses, they would make a
    // held key fire Jump again and again.
    Send(KeyEvent("Space", true, /*repeat=*/true));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_FALSE(Input::GetKeyDown("Space"));
    EXPECT_TRUE(Input::GetKey("Space"));
}

// The press comes in the middle of a frame. If it counted at once, scripts updated before it would
// miss the down edge that later ones see, so it waits for the next Frame.
TEST_F(InputButtonsTest, OnScreenPressCountsFromTheNextFrameForEveryReader) {
    Frame();
    Input::PressVirtualButton("Jump");  // as the on-screen button does during an Update
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    Input::ReleaseVirtualButton("Jump");
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
}

// The key and the on-screen button are separate holders of Guard, and releasing one must not take
// away the other's hold.
TEST_F(InputButtonsTest, OnScreenReleaseLeavesAButtonHeldByAKey) {
    Send(KeyEvent("G", true));
    Input::PressVirtualButton("Guard");
    Frame();
    Input::ReleaseVirtualButton("Guard");
    Frame();
    EXPECT_TRUE(Input::GetButton("Guard"));
    EXPECT_FALSE(Input::GetButtonUp("Guard"));
}

TEST_F(InputButtonsTest, KeysReadByAnyCaseOfTheirSdlNameBoundOrNot) {
    Send(KeyEvent("Return", true));
    Send(KeyEvent("M", true));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("Return"));
    // Pressed as "M" and read as "m": case makes no difference to the lookup.
    EXPECT_TRUE(Input::GetKey("m"));
    EXPECT_FALSE(Input::GetKey("Escape"));
}

// Jupm is read through two different calls and still logged once, so a misspelt name in an Update
// does not fill the log frame after frame.
TEST_F(InputButtonsTest, UnknownNamesReadAsNothingAndAreReportedOnce) {
    Frame();
    EXPECT_FALSE(Input::GetButton("Jupm"));
    EXPECT_FALSE(Input::GetButtonDown("Jupm"));
    EXPECT_FALSE(Input::GetKey("Spcae"));
    EXPECT_EQ(Input::GetAxis("Sideways"), 0.0f);
    EXPECT_EQ(LogCount("'Jupm'"), 1);
    EXPECT_EQ(LogCount("'Spcae'"), 1);
    EXPECT_EQ(LogCount("'Sideways'"), 1);
}

// An InputName keeps what it has looked up, so the test changes the bindings behind it and expects
// the same three objects to read the new state.
TEST_F(InputButtonsTest, ANameLookedUpOnceFollowsRebindingsOverridesAndNewButtons) {
    const InputName jump("Jump"), horizontal("Horizontal"), dash("Dash");
    Send(KeyEvent("Space", true));
    Send(KeyEvent("Right", true));
    Frame();
    EXPECT_TRUE(Input::GetButtonDown(jump));
    EXPECT_EQ(Input::GetAxis(horizontal), 1.0f);
    // Dash is not bound yet, so it reads as not pressed; two reads are there to show a single
    // report.
    EXPECT_FALSE(Input::GetButton(dash));
    EXPECT_FALSE(Input::GetButton(dash));
    EXPECT_EQ(LogCount("'Dash'"), 1);

    // The same bindings set again are new buttons: a name must not read the old ones.
    service.SetBindings(InputBindings(service.Bindings()));
    // Holding a name that no binding mentions makes it a button, and the name that failed before
    // must now find it.
    service.HoldButton("Dash", InputService::Holder::Script, true);
    // The Right key is still down and would give 1, so -0.5 shows that the override wins over the
    // keys.
    service.OverrideAxis("Horizontal", -0.5f);
    Frame();
    EXPECT_TRUE(Input::GetButton(jump));
    // Jump was held across the change of bindings. It stays held without a second down edge, as
    // the key was not pressed again.
    EXPECT_FALSE(Input::GetButtonDown(jump));
    EXPECT_TRUE(Input::GetButtonDown(dash));
    EXPECT_EQ(Input::GetAxis(horizontal), -0.5f);
    Send(KeyEvent("Space", false));
    Frame();
    EXPECT_TRUE(Input::GetButtonUp(jump));
}

// No key-up or button-up event is sent: while the window is unfocused it may never arrive, so the
// loss itself must release the key and the controller button, with their up edges.
TEST_F(InputButtonsTest, FocusLossReleasesWhatIsHeld) {
    Send(KeyEvent("Space", true));
    Send(PadButtonEvent(0, "b", true));
    Frame();
    Send(FocusLostEvent());
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_TRUE(Input::GetButtonUp("Roll"));
    EXPECT_FALSE(Input::GetKey("Space"));
}

/// Hears the application going to the background and coming back.
class PauseRecorder : public Component {
public:
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
    // One entry for each call, in order, so a doubled or missing call shows up in the comparison.
    std::vector<bool> calls;
};

// The service compares its focus from frame to frame. Two losses before one Frame give a single
// true, the gain then gives false, and a loss undone before the next Frame gives no call.
TEST_F(InputButtonsTest, TheSceneHearsEachChangeOfFocusOnceAtTheStartOfAFrame) {
    auto* recorder = engine.GetScene().CreateObject("Recorder")->AddComponent<PauseRecorder>();
    Frame();
    // Built from the focus event with only its kind changed, so it refers to the same window.
    SDL_Event minimised = FocusLostEvent();
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    Send(FocusLostEvent());
    Send(minimised);  // a window minimised also loses the focus: one change
    Frame();
    EXPECT_EQ(recorder->calls, (std::vector<bool>{true}));
    SDL_Event gained = FocusLostEvent();
    gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Send(gained);
    Frame();
    service.SetFocused(false);  // as a script says
    service.SetFocused(true);
    Frame();
    EXPECT_EQ(recorder->calls, (std::vector<bool>{true, false})) << "lost and found within a frame is no change";
}

// Uses no fixture, so no service exists, and the first check stops the test if one is still
// current. Calls must then be harmless: a press is dropped, and a touch that is not there has
// finger id -1.
TEST(InputWithoutService, EverythingReadsAsNotPressed) {
    ASSERT_EQ(InputService::Current(), nullptr);
    Input::PressVirtualButton("Jump");
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_FALSE(Input::GetKeyDown("Space"));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
    RaycastHit3D hit;
    EXPECT_FALSE(Input::RaycastBoxes({640, 360}, hit));
}

// ---- Default bindings ----

struct DefaultCase {
    const char* source;
    // The name "none" matches none of the four buttons tested, so such a row expects them all to
    // stay unpressed.
    const char* button;
};
std::ostream& operator<<(std::ostream& out, const DefaultCase& c) { return out << c.source << " -> " << c.button; }

class InputDefaultsTest : public InputTest, public testing::WithParamInterface<DefaultCase> {};

// Reads the four default buttons after one press, so a source bound to a second button by mistake
// fails as well.
TEST_P(InputDefaultsTest, SourcePressesItsButtonAndNoOther) {
    Send(SourceEvent(GetParam().source, true));
    Frame();
    for (const char* button : {"Jump", "Guard", "Fire", "Roll"})
        EXPECT_EQ(Input::GetButtonDown(button), std::string(button) == GetParam().button) << button;
}

INSTANTIATE_TEST_SUITE_P(Defaults, InputDefaultsTest,
                         testing::Values(DefaultCase{"Space", "Jump"}, DefaultCase{"Up", "Jump"}, DefaultCase{"W", "Jump"},
                                         DefaultCase{"pad:a", "Jump"}, DefaultCase{"G", "Guard"},
                                         DefaultCase{"pad:y", "Guard"}, DefaultCase{"F", "Fire"},
                                         DefaultCase{"pad:x", "Fire"}, DefaultCase{"Left Shift", "Roll"},
                                         DefaultCase{"pad:b", "Roll"}, DefaultCase{"Return", "none"},
                                         DefaultCase{"Right Shift", "none"}));

// ---- Axes ----

struct AxisCase {
    const char* name;
    // Sent before a single Frame, so they act together and not one after another.
    std::vector<SDL_Event> events;
    float expected;
};
std::ostream& operator<<(std::ostream& out, const AxisCase& c) { return out << c.name; }

class InputAxisTest : public InputTest, public testing::WithParamInterface<AxisCase> {};

// The tolerance covers raw stick values: 19660 of 32767 is 0.59998 and not quite 0.6, so the
// result falls just short of 0.5.
TEST_P(InputAxisTest, HorizontalByDefault) {
    for (const SDL_Event& e : GetParam().events) Send(e);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), GetParam().expected, 1e-3f);
}

// The dead zone is cut off and the rest stretched back to full range: (0.6 - 0.2) / 0.8 = 0.5,
// while 6000 of 32767 is 0.18 and reads as 0. Opposite keys add up to 0. Between keys and sticks
// the larger amount wins whatever its sign, so a key at 1 beats a stick at -0.5, and -1 on one
// controller beats 0.125 on the other.
INSTANTIATE_TEST_SUITE_P(
    Defaults, InputAxisTest,
    testing::Values(AxisCase{"nothing", {}, 0.0f}, AxisCase{"left", {KeyEvent("Left", true)}, -1.0f},
                    AxisCase{"d", {KeyEvent("D", true)}, 1.0f},
                    AxisCase{"both_sides_cancel", {KeyEvent("A", true), KeyEvent("Right", true)}, 0.0f},
                    AxisCase{"dpad", {PadButtonEvent(0, "dpleft", true)}, -1.0f},
                    AxisCase{"stick_inside_dead_zone", {PadAxisEvent(0, SDL_CONTROLLER_AXIS_LEFTX, 6000)}, 0.0f},
                    // 0.6 of full travel, past a dead zone of 0.2: half way
                    AxisCase{"stick_rescaled_past_dead_zone", {PadAxisEvent(0, SDL_CONTROLLER_AXIS_LEFTX, 19660)}, 0.5f},
                    AxisCase{"full_key_beats_half_stick",
                             {KeyEvent("Right", true), PadAxisEvent(0, SDL_CONTROLLER_AXIS_LEFTX, -19660)}, 1.0f},
                    AxisCase{"strongest_of_two_controllers",
                             {PadAxisEvent(0, SDL_CONTROLLER_AXIS_LEFTX, 9830), PadAxisEvent(1, SDL_CONTROLLER_AXIS_LEFTX, -32767)},
                             -1.0f}),
    [](const testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

// ---- Bindings from a scene's "input" section ----

class InputSectionTest : public InputTest {
protected:
    /// Loads a scene that has `section` as its "input"; the loader's message, or empty.
    std::string LoadSection(const std::string& section) {
        const auto root = TempFolder();
        // The section is pasted in as raw text, so a case may hold any JSON value, such as a list
        // where an object belongs.
        const std::string path = WriteFile(root / "scenes" / "main.json", R"({"input": )" + section + R"(, "objects": []})");
        try {
            ContentLoader loader(engine.GetScene(), root.string());
            loader.LoadScene(path);
        } catch (const LoadError& e) {
            // Only a LoadError becomes a message; another exception leaves the helper and fails
            // the test.
            return e.what();
        }
        return {};
    }
};

struct SectionCase {
    const char* name;
    const char* section;
    std::vector<SDL_Event> events;
    // The prefix picks the call that reads the name, so one table can cover buttons and axes.
    const char* read;  // "button:Name" or "axis:Name"
    float expected;    // 1 for a held button
};
std::ostream& operator<<(std::ostream& out, const SectionCase& c) { return out << c.section; }

class InputSectionBindingTest : public InputSectionTest, public testing::WithParamInterface<SectionCase> {};

// The scene is loaded before the events are sent, so they are read by the new bindings.
TEST_P(InputSectionBindingTest, SceneBindsNamesAndKeepsDefaultsOfOthers) {
    const SectionCase& c = GetParam();
    ASSERT_EQ(LoadSection(c.section), "");
    for (const SDL_Event& e : c.events) Send(e);
    Frame();
    const std::string read = c.read;
    // Cuts off the prefix, 7 characters for "button:" and 5 for "axis:", so "button:Jump" asks for
    // Jump. A held button is turned into 1 so that both kinds compare with one number.
    if (read.starts_with("button:")) EXPECT_EQ(Input::GetButton(read.substr(7)) ? 1.0f : 0.0f, c.expected);
    else EXPECT_NEAR(Input::GetAxis(read.substr(5)), c.expected, 1e-3f);
}

// Naming a button or an axis replaces its keys and does not add to them: with Jump on Return,
// Space no longer jumps, while Roll keeps its default. A pad name fits any controller, here number
// 2. SDL counts a stick pushed up as negative, so -32767 has to read as +1 on Vertical.
INSTANTIATE_TEST_SUITE_P(
    Sections, InputSectionBindingTest,
    testing::Values(
        SectionCase{"new_key", R"({"buttons": {"Jump": ["Return"]}})", {KeyEvent("Return", true)}, "button:Jump", 1},
        SectionCase{"old_key_replaced", R"({"buttons": {"Jump": ["Return"]}})", {KeyEvent("Space", true)}, "button:Jump", 0},
        SectionCase{"others_keep_defaults", R"({"buttons": {"Jump": ["Return"]}})", {KeyEvent("Left Shift", true)},
                    "button:Roll", 1},
        SectionCase{"new_button", R"({"buttons": {"Pause": ["Escape", "pad:start"]}})",
                    {PadButtonEvent(2, "start", true)}, "button:Pause", 1},
        SectionCase{"mouse_button", R"({"buttons": {"Aim": ["mouse:right"]}})", {SourceEvent("mouse:right", true)},
                    "button:Aim", 1},
        SectionCase{"constant_ignores_keys", R"({"axes": {"Horizontal": {"constant": 1}}})", {KeyEvent("Left", true)},
                    "axis:Horizontal", 1},
        SectionCase{"stick_y_points_up", R"({"axes": {"Vertical": {"stick": "pad:lefty", "deadZone": 0}}})",
                    {PadAxisEvent(0, SDL_CONTROLLER_AXIS_LEFTY, -32767)}, "axis:Vertical", 1},
        SectionCase{"axis_keys_replaced", R"({"axes": {"Horizontal": {"negative": ["J"], "positive": ["L"]}}})",
                    {KeyEvent("Left", true)}, "axis:Horizontal", 0},
        SectionCase{"empty_section_is_defaults", R"({})", {KeyEvent("Space", true)}, "button:Jump", 1}),
    [](const testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

struct BadSectionCase {
    const char* section;
    // Written as a JSON Pointer: list entries count from 0, so the second key of Jump is /1.
    const char* where;  // the JSON path the message names
    const char* what;
};
std::ostream& operator<<(std::ostream& out, const BadSectionCase& c) { return out << c.section; }

class InputBadSectionTest : public InputSectionTest, public testing::WithParamInterface<BadSectionCase> {};

// A section that is refused must leave the bindings as they were, which the Space key shows at the
// end by still pressing Jump. The message has to stay on one line and give file, path and reason.
TEST_P(InputBadSectionTest, IsOneLineNamingThePathAndChangesNothing) {
    const std::string error = LoadSection(GetParam().section);
    EXPECT_NE(error.find(std::string("main.json: ") + GetParam().where + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().what), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    Send(KeyEvent("Space", true));
    Frame();
    EXPECT_TRUE(Input::GetButton("Jump"));
}

// In a JSON Pointer a slash inside a name is written ~1, so the button "a/b" shows as a~1b. The
// misspelt keys are deliberate: an unknown key is an error and is not skipped, so a typing mistake
// cannot quietly leave a binding out. A constant next to keys is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Sections, InputBadSectionTest,
    testing::Values(BadSectionCase{R"({"buttons": {"Jump": ["Return", "Spcae"]}})", "/input/buttons/Jump/1", "'Spcae'"},
                    BadSectionCase{R"({"buttons": {"Jump": "Space"}})", "/input/buttons/Jump", "list"},
                    BadSectionCase{R"({"buttons": {"Jump": ["pad:z"]}})", "/input/buttons/Jump/0", "'pad:z'"},
                    BadSectionCase{R"({"buttons": {"a/b": [3]}})", "/input/buttons/a~1b/0", "key name"},
                    BadSectionCase{R"({"axes": {"Horizontal": {"constant": 2}}})", "/input/axes/Horizontal/constant", "-1 to 1"},
                    BadSectionCase{R"({"axes": {"Horizontal": {"constant": 1, "positive": ["D"]}}})",
                                   "/input/axes/Horizontal", "constant"},
                    BadSectionCase{R"({"axes": {"Horizontal": {"stick": "leftx"}}})", "/input/axes/Horizontal/stick", "pad:"},
                    BadSectionCase{R"({"axes": {"Horizontal": {"deadZone": 1}}})", "/input/axes/Horizontal/deadZone", "0"},
                    BadSectionCase{R"({"axes": {"Horizontal": {"postive": ["D"]}}})", "/input/axes/Horizontal/postive",
                                   "unknown key"},
                    BadSectionCase{R"({"button": {}})", "/input/button", "unknown key"},
                    BadSectionCase{R"([])", "/input", "expected"}));

// ---- Touches ----

using InputTouchTest = InputTest;

// One frame of a touch test: the events sent before it and what the first touch must read after
// it. With a count of 0, phase and position are not compared.
struct TouchStep {
    std::vector<SDL_Event> events;
    int count;
    TouchPhase phase;  // of the first touch, when there is one
    Vector2 position;
};

// SDL gives finger positions as fractions of the window, and the service turns them into pixels:
// 0.25 of 1280 is 320 and 0.75 of 720 is 540. The id 77 is reported as 0.
TEST_F(InputTouchTest, FingerGoesThroughEveryPhaseInPixelsOfTheDrawingArea) {
    // The rows follow one finger and depend on each other. A frame without events turns Began or
    // Moved into Stationary, and an ended touch is listed for one frame before it goes.
    const TouchStep steps[] = {
        {{FingerEvent(SDL_FINGERDOWN, 77, 0.5f, 0.5f)}, 1, TouchPhase::Began, {640, 360}},
        {{}, 1, TouchPhase::Stationary, {640, 360}},
        {{FingerEvent(SDL_FINGERMOTION, 77, 0.25f, 0.75f)}, 1, TouchPhase::Moved, {320, 540}},
        {{}, 1, TouchPhase::Stationary, {320, 540}},
        {{FingerEvent(SDL_FINGERUP, 77, 0.25f, 1.0f)}, 1, TouchPhase::Ended, {320, 720}},
        {{}, 0, TouchPhase::Ended, {}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        for (const SDL_Event& e : steps[i].events) Send(e);
        Frame();
        ASSERT_EQ(Input::TouchCount(), steps[i].count) << "step " << i;
        if (steps[i].count == 0) continue;
        const Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 0) << "step " << i;
        EXPECT_EQ(t.phase, steps[i].phase) << "step " << i;
        EXPECT_EQ(t.position, steps[i].position) << "step " << i;
    }
}

// A touch has one phase per frame, so the end is held back until the next frame; otherwise a
// script would never see the tap begin.
TEST_F(InputTouchTest, TapWithinOneFrameIsSeenBeganThenEnded) {
    Send(FingerEvent(SDL_FINGERDOWN, 5, 0.1f, 0.1f));
    Send(FingerEvent(SDL_FINGERUP, 5, 0.1f, 0.1f));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// SDL's ids may be any number, while scripts get the lowest free one from 0 up. An id still shown
// as Ended is not free, or two touches in one frame would share it.
TEST_F(InputTouchTest, FingerIdsAreSmallAndFreedOnlyOnceTheEndIsReported) {
    // The size is set before the fingers land, so x = 1.0 means 1920 here.
    service.SetScreenSize(1920, 1080);
    Send(FingerEvent(SDL_FINGERDOWN, 1000, 0.5f, 0.5f));
    Send(FingerEvent(SDL_FINGERDOWN, 2000, 1.0f, 0.0f));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(1920, 0));
    Send(FingerEvent(SDL_FINGERUP, 1000, 0.5f, 0.5f));
    Send(FingerEvent(SDL_FINGERDOWN, 3000, 0.0f, 0.0f));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // Finger 3000 lands in the frame that reports the end of finger 0, so it gets 2, the next id
    // not in use.
    EXPECT_EQ(Input::GetTouch(2).fingerId, 2);
    Send(FingerEvent(SDL_FINGERDOWN, 4000, 0.0f, 0.0f));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 3);
    // Id 0 is free now and goes to the newcomer, which is still last in the list: the index of a
    // touch and its finger id are different things.
    EXPECT_EQ(Input::GetTouch(2).fingerId, 0);
}

TEST_F(InputTouchTest, TouchIsNotAlsoAMouseTouch) {
    // What SDL sends for one finger with its touch-to-mouse hint on.
    Send(FingerEvent(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
    // SDL marks mouse events that it made from a finger with this id. If they were taken as real,
    // one finger would also press the mouse button and count as a second touch.
    Send(MouseMotionEvent(640, 360, SDL_TOUCH_MOUSEID));
    Send(MouseButtonEvent(true, 640, 360, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    Frame();
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTouchTest, MouseIsNotAlsoATouchMadeFromIt) {
    // What SDL sends for one click with its mouse-to-touch hint on.
    Send(MouseButtonEvent(true, 100, 200));
    // The reverse case: the touch id marks a finger made from the mouse. The click already counts
    // as one touch, so this event must be dropped to keep the count at 1.
    Send(FingerEvent(SDL_FINGERDOWN, 0, 0.1f, 0.3f, SDL_MOUSE_TOUCHID));
    Frame();
    EXPECT_EQ(Input::TouchCount(), 1);
}

// Moving without the button gives no touch. From press to release the mouse runs through the
// phases of a finger, and the release is reported at its own position, (120, 180), and not at the
// last motion.
TEST_F(InputTouchTest, MouseActsAsOneTouchWhileItsLeftButtonIsHeld) {
    const TouchStep steps[] = {
        {{MouseMotionEvent(50, 60)}, 0, TouchPhase::Began, {}},
        {{MouseButtonEvent(true, 100, 200)}, 1, TouchPhase::Began, {100, 200}},
        {{}, 1, TouchPhase::Stationary, {100, 200}},
        {{MouseMotionEvent(110, 190)}, 1, TouchPhase::Moved, {110, 190}},
        {{MouseButtonEvent(false, 120, 180)}, 1, TouchPhase::Ended, {120, 180}},
        {{MouseMotionEvent(130, 170)}, 0, TouchPhase::Ended, {}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        for (const SDL_Event& e : steps[i].events) Send(e);
        Frame();
        ASSERT_EQ(Input::TouchCount(), steps[i].count) << "step " << i;
        if (steps[i].count == 0) continue;
        EXPECT_EQ(Input::GetTouch(0).phase, steps[i].phase) << "step " << i;
        EXPECT_EQ(Input::GetTouch(0).position, steps[i].position) << "step " << i;
    }
    // The mouse position goes on following the pointer after the touch has ended.
    EXPECT_EQ(Input::MousePosition(), Vector2(130, 170));
}

// The lost touch is still listed for a frame, but as Cancelled and not Ended, so that a script can
// tell it from a finger that was lifted.
TEST_F(InputTouchTest, FocusLossCancelsTouches) {
    Send(FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    Frame();
    Send(FocusLostEvent());
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Cancelled);
}

TEST_F(InputTouchTest, EventsPushedOnSdlsQueueArriveUnchanged) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Events left on the queue of this process by SDL or an earlier test would otherwise be read
    // along with the one pushed below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event down = FingerEvent(SDL_FINGERDOWN, 3, 0.75f, 0.25f);
    // SDL returns 1 when the event was queued and 0 when a filter dropped it, so anything but 1
    // would make the checks below pointless.
    ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
    Frame();
    // Shut down before the checks, since a failing ASSERT leaves the test at once and would keep
    // the subsystem running.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(960, 180));
}

// ---- Controllers ----

using InputControllerTest = InputTest;

// Both controllers hold "a", so pulling out number 4 ends Guard, which it alone held, but leaves
// Jump held by number 3. Once that goes too, the up edges come although no button-up event was
// sent.
TEST_F(InputControllerTest, UnpluggingReleasesItsButtonsButNotAnotherControllers) {
    Send(PadButtonEvent(3, "a", true));
    Send(PadButtonEvent(4, "y", true));
    Send(PadButtonEvent(4, "a", true));
    Frame();
    EXPECT_TRUE(Input::GetControllerButtonDown("a"));
    Send(PadDeviceEvent(SDL_CONTROLLERDEVICEREMOVED, 4));
    Frame();
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::GetButtonUp("Guard"));
    Send(PadDeviceEvent(SDL_CONTROLLERDEVICEREMOVED, 3));
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    // The button may be named with or without the "pad:" prefix.
    EXPECT_TRUE(Input::GetControllerButtonUp("pad:a"));
}

// Two devices are announced but neither is opened, so the count stays 0 and the log gets one line
// and not one for each device.
TEST_F(InputControllerTest, PluggingInWithoutControllerSupportIsReportedOnce) {
    Send(PadDeviceEvent(SDL_CONTROLLERDEVICEADDED, 0));
    Send(PadDeviceEvent(SDL_CONTROLLERDEVICEADDED, 1));
    Frame();
    EXPECT_EQ(service.ControllerCount(), 0);
    EXPECT_EQ(LogCount("controller support is off"), 1);
}

TEST(InputControllerSupport, StartsWithTheServiceAndStopsWithIt) {
    // Noted first, because something else in the process may already have the subsystem running;
    // the test asks for the earlier state back and not for it to be off.
    const Uint32 before = SDL_WasInit(SDL_INIT_GAMECONTROLLER);
    {
        InputService service;
        service.BeginFrame();  // opens whatever controllers this machine has
        // Where the subsystem cannot start there is nothing to compare, so the test is skipped.
        // The skip returns from inside the block, and the service is still destroyed on the way
        // out.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no controller support here: " << SDL_GetError();
    }
    // The service was destroyed at the end of the block, so whatever it started must be stopped by
    // now.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), before);
}

}  // namespace
}  // namespace platform::input_test
