/*
 * Loads controller files through ContentLoader and checks both what a good file becomes and how a
 * bad one is refused. States, clips and parameters refer to one another by index, so the tests
 * look a name up first and then index the matching list. The fixture registers the animation types
 * before a test's first load, and the table of bad files reuses it through inheritance. A refused
 * file must raise LoadError with a one-line message that names the file, the JSON path and the
 * reason.
 */
#include "platform/anim/animator_controller.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/anim/animation_service.hpp"
#include "platform/core/scene.hpp"
#include "platform/reflect/loader.hpp"

namespace platform {
namespace {

const std::string kRoot = ARDO_SOURCE_DIR "/tests/fixtures";

// Gives each test a fresh scene and loader. The loader is handed the scene in its initialiser, so
// the scene has to stay declared before it.
class AnimatorControllerLoadTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterAnimationTypes(); }

    Scene scene;
    ContentLoader loader{scene, kRoot};
};

TEST_F(AnimatorControllerLoadTest, ReadsStatesTransitionsAndSharedClipFiles) {
    auto* c = dynamic_cast<AnimatorController*>(loader.LoadAsset("animations/run_cycle.json"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->DisplayName(), "animations/run_cycle.json");
    EXPECT_FALSE(c->UnscaledTime());
    EXPECT_EQ(c->States()[static_cast<std::size_t>(c->DefaultState())].name, "Run");

    const int rate = c->FindParameter("RunRate");
    // A name that is not found gives a negative index, which the cast below would turn into a huge
    // one; hence the fatal check first.
    ASSERT_GE(rate, 0);
    EXPECT_EQ(c->Parameters()[static_cast<std::size_t>(rate)].initial.number, 1.0f);
    EXPECT_TRUE(c->Parameters()[static_cast<std::size_t>(c->FindParameter("Grounded"))].initial.flag);

    // Two states naming one clip file share a single copy of it.
    const auto& guard = c->States()[static_cast<std::size_t>(c->FindState("Guard"))];
    const auto& idle = c->States()[static_cast<std::size_t>(c->FindState("Idle"))];
    // These are indices into Clips(), so equal numbers mean one shared clip. The loop flag and the
    // speed belong to the state, which is how Guard and Idle can differ while sharing it.
    EXPECT_EQ(guard.clip, idle.clip);
    EXPECT_TRUE(guard.loop);
    EXPECT_EQ(idle.speed, 0.5f);

    // A state's loop flag overrides its clip's.
    const auto& fall = c->States()[static_cast<std::size_t>(c->FindState("Fall"))];
    EXPECT_TRUE(fall.loop);
    EXPECT_FALSE(c->Clips()[static_cast<std::size_t>(fall.clip)].loop);

    // The run clip's events come in time order with distinct ids.
    const auto& run =
        c->Clips()[static_cast<std::size_t>(c->States()[static_cast<std::size_t>(c->FindState("Run"))].clip)];
    // Fatal, because the lines below index up to the third event.
    ASSERT_EQ(run.events.size(), 3u);
    EXPECT_EQ(run.events[0].time, 0.0f);
    EXPECT_NE(run.events[1].id, run.events[2].id);
    EXPECT_EQ(c->AnyStateTransitions().size(), 1u);
}

TEST_F(AnimatorControllerLoadTest, LengthDefaultsToTheLastKeyAndAZeroLengthClipNeverLoops) {
    auto* c = dynamic_cast<AnimatorController*>(loader.LoadAsset("animations/loop.json"));
    ASSERT_NE(c, nullptr);
    // The length of 1 is taken from the time of the last key.
    EXPECT_EQ(c->Clips()[0].length, 1.0f);
    auto* still = dynamic_cast<AnimatorController*>(loader.LoadAsset("animations/still.json"));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->Clips()[0].length, 0.0f);
    EXPECT_FALSE(still->States()[0].loop);
}

// One row of the table: a faulty file and two pieces its message must contain.
struct BadFile {
    const char* file;
    const char* where;  // the JSON path the message must name
    const char* what;   // and a part of what it says
};

// Joins the loading fixture with the table parameter, so that type registration and the loader
// work as in the plain tests.
class AnimatorControllerBadFileTest : public AnimatorControllerLoadTest,
                                      public ::testing::WithParamInterface<BadFile> {};

// Only LoadError is caught. Another kind of exception leaves the body and gtest reports it as a
// failure, so the type of the error is tested as well as its text.
TEST_P(AnimatorControllerBadFileTest, IsRefusedWithTheFileAndThePath) {
    const BadFile& bad = GetParam();
    const std::string relative = std::string("animations/") + bad.file;
    try {
        loader.LoadAsset(relative);
        FAIL() << bad.file << " was accepted";
    } catch (const LoadError& e) {
        const std::string message = e.what();
        // The message must give the full path under the root, although the loader was asked with a
        // relative one.
        EXPECT_NE(message.find(kRoot + "/" + relative), std::string::npos) << message;
        // The rows write the path with its separators, as in ": /transitions/0/to: ", so a longer
        // or shorter path does not match by accident.
        EXPECT_NE(message.find(std::string(bad.where)), std::string::npos) << message;
        EXPECT_NE(message.find(bad.what), std::string::npos) << message;
        // The message has to stay on a single line, even when it passes on a parser's complaint.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorControllerBadFileTest,
    ::testing::Values(
        BadFile{"bad_json.json", ": not valid JSON", "parse error"},
        BadFile{"bad_unknown_target_state.json", ": /transitions/0/to: ", "unknown state 'Jmp'"},
        BadFile{"bad_undeclared_parameter.json",
                ": /transitions/0/conditions/0/parameter: ", "no parameter 'Jump' is declared"},
        BadFile{"bad_unknown_property.json", ": /clips/run/curves/0/property: ", "unknown property 'colour'"},
        BadFile{"bad_test_for_kind.json", ": /transitions/0/conditions/0/equals: ", "float 'Speed'"},
        BadFile{"bad_key_order.json", ": /clips/run/curves/0/keys/1/0: ", "backwards"},
        BadFile{"bad_key_value.json", ": /clips/run/curves/0/keys/0/1: ", "expected [x, y]"},
        BadFile{"bad_key_after_length.json", ": /clips/run/curves/0/keys/1/0: ", "after the clip's length 1"},
        BadFile{"bad_key_number.json", ": /clips/run/curves/0/keys/1/1/1: ", "expected a number from"},
        BadFile{"bad_key_time.json", ": /clips/run/curves/0/keys/1/0: ", "expected a number from 0 to"},
        BadFile{"bad_default_state.json", ": /defaultState: ", "unknown state 'Fly'"},
        BadFile{"bad_transition_without_test.json",
                ": /transitions/0: ", "needs a condition or an exit time"},
        BadFile{"bad_misspelt_key.json", ": /transitions/0/exitime: ", "unknown key 'exitime'"},
        BadFile{"bad_missing_clip_file.json", ": /states/Run/clip: ", "the clip file"},
        BadFile{"bad_inside_clip_file.json", ": /states/Run/clip: in ",
                "broken_curve.clip.json: /curves/0/property: unknown property 'wobble'"},
        BadFile{"bad_unknown_clip.json", ": /states/Run/clip: ", "no clip 'walk'"},
        BadFile{"bad_event_argument.json",
                ": /clips/run/events/0/argument: ", "a boolean, a number or a string"},
        BadFile{"bad_event_after_length.json", ": /clips/run/events/0/time: ", "after the clip's length"},
        BadFile{"bad_sprite_reference.json", ": /clips/run/curves/0/keys/0/1: ", "sprites/hero.json"},
        BadFile{"bad_trigger_default.json", ": /parameters/Jump/default: ", "a trigger has no default"},
        BadFile{"bad_curve_twice.json", ": /clips/run/curves/1: ", "already animated"},
        BadFile{"bad_speed_parameter.json", ": /states/Run/speedParameter: ", "must be a float"},
        BadFile{"bad_no_states.json", ": /states: ", "at least one state"},
        BadFile{"no_such_controller.json", ": there is no such file", ""}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        // Gtest names may hold only letters, digits and underscores, so the name is cut at the
        // first dot: bad_json.json becomes bad_json. The part before the dot must therefore differ
        // from row to row.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace platform
