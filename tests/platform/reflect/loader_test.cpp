// Loading scenes, templates and data assets, and refusing bad files with one clear line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.hpp"
#include "platform/core/layers.hpp"
#include "platform/reflect/loader.hpp"
#include "support/probe.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

const std::string kFixtures = std::string(ARDO_SOURCE_DIR) + "/tests/fixtures";

class LoaderTest : public ::testing::Test {
protected:
    // The journal is static and outlives a test, so it is cleared here; entries left by an earlier
    // test would break the exact comparisons below. The types must be registered before a load,
    // because a component type the registry does not know makes the loader refuse the file.
    void SetUp() override {
        test::RegisterTestTypes();
        test::Probe::Journal().clear();
    }
    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    // A reference into `engine`, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    platform::Scene& scene = engine.GetScene();
};

TEST_F(LoaderTest, LoadsObjectsFieldsAndReferencesAcrossFiles) {
    platform::ContentLoader loader(scene, kFixtures);
    // The scene is given by its full path, while the references inside it, such as
    // "templates/spike.json", are resolved against the root handed to the constructor.
    loader.LoadScene(kFixtures + "/scenes/loader.scene.json");

    // Exactly two: the templates that this scene pulls in through references must not be counted
    // among the scene's objects.
    ASSERT_EQ(scene.AllObjects().size(), 2u);
    platform::GameObject* hero = scene.AllObjects()[0];
    EXPECT_EQ(hero->Name(), "Hero");
    EXPECT_EQ(hero->Tag(), "Player");
    // The expected layer is looked up by name after the load, so the test does not depend on the
    // number the layer happens to have.
    EXPECT_EQ(hero->Layer(), platform::Layers::NameToLayer("Characters"));
    EXPECT_TRUE(hero->transform().Position() == platform::Vector3(2, 1.5f, 0));
    EXPECT_FLOAT_EQ(hero->transform().LocalRotation(), 30);
    EXPECT_TRUE(hero->transform().LocalScale() == platform::Vector3(-1, 2, 1)) << "z scale defaults to 1";

    auto* holder = hero->GetComponent<test::Holder>();
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->settings);
    EXPECT_FLOAT_EQ(holder->settings->speed, 4.25f);
    EXPECT_EQ(holder->settings->counts, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(holder->pieces.size(), 2u);
    ASSERT_TRUE(holder->pieces[0] && holder->pieces[1]);
    EXPECT_EQ(holder->pieces[0]->Name(), "Spike");
    EXPECT_TRUE(holder->pieces[0]->IsTemplate()) << "templates are not in play";
    EXPECT_EQ(holder->pieces[1]->Name(), "Tip");
    // The same template is reached by two routes, through the settings asset and through the
    // holder's own list. Equal pointers prove that the second route found the first copy; loading
    // the file again would have made another object.
    EXPECT_EQ(holder->settings->piece.Get(), holder->pieces[0].Get()) << "a file is loaded once";
    EXPECT_TRUE(holder->offset == platform::Vector3(1, 2, 0));
    // The alpha comes from a byte, so it is 128 / 255, about 0.502, and not exactly 0.5.
    EXPECT_FLOAT_EQ(holder->tint.a, 128.0f / 255.0f);

    auto* heroProbe = hero->GetComponent<test::Probe>();
    EXPECT_EQ(heroProbe->label, "hero");
    platform::GameObject* other = scene.AllObjects()[1];
    EXPECT_FALSE(other->ActiveSelf());
    auto* otherProbe = other->GetComponent<test::Probe>();
    EXPECT_EQ(heroProbe->partner.Get(), otherProbe) << "an id names a component";
    EXPECT_FALSE(otherProbe->Enabled());
    // The whole journal is compared, so a stray entry from the inactive object or from one of the
    // templates would fail here too.
    EXPECT_EQ(test::Probe::Journal(), (std::vector<std::string>{"hero.Awake", "hero.OnEnable"}))
        << "only the active object woke, after everything was loaded";

    // The events are wired in the data, in both directions: hero's value reaches the other probe,
    // and the other's poke comes back to hero. The calls arrive although the other probe is
    // disabled and its object inactive.
    heroProbe->SendValue(2.5f);
    EXPECT_FLOAT_EQ(otherProbe->lastValue, 2.5f) << "a listener gets the event's argument";
    EXPECT_EQ(otherProbe->hits, 2) << "and a listener without parameters is called without it";
    otherProbe->Poke();
    EXPECT_EQ(heroProbe->lastText, "poked") << "a constant argument from the data";
}

TEST_F(LoaderTest, ASceneReadAheadIsTakenOnlyByTheLoadOfThatScene) {
    const std::string scenePath = kFixtures + "/scenes/loader.scene.json";
    const std::string otherPath = kFixtures + "/scenes/prefetch.scene.json";
    // What each load leaves in its scene: the objects' names and the number of template objects.
    const auto load = [&](const std::string& ahead) {
        // Hides the fixture's engine on purpose: a fresh engine for each call keeps the objects of
        // one load out of the next result.
        platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
        platform::ContentLoader loader(engine.GetScene(), kFixtures);
        if (!ahead.empty()) loader.PrefetchScene(ahead);
        loader.LoadScene(scenePath);
        std::vector<std::string> names;
        for (const platform::GameObject* o : engine.GetScene().AllObjects()) names.push_back(o->Name());
        // Copied out before the local engine goes away. Returning names and template count as a
        // pair lets one comparison check both.
        return std::pair{names, engine.GetScene().Templates().size()};
    };
    const auto plain = load("");
    // The plain result is pinned by name first; otherwise the comparisons below could pass with
    // three equally empty scenes.
    EXPECT_EQ(plain.first, (std::vector<std::string>{"Hero", "Other"}));
    EXPECT_EQ(load(scenePath), plain) << "read ahead, the same scene";
    // If the loader used whatever had been read ahead without comparing paths, the objects of the
    // prefetch scene would turn up here.
    EXPECT_EQ(load(otherPath), plain) << "read ahead for another scene, this one is read when loaded";
}

TEST_F(LoaderTest, FieldsTheDataLeavesOutKeepTheirDefaults) {
    platform::ContentLoader loader(scene, kFixtures);
    auto* spike = loader.LoadTemplate("templates/spike.json");
    // The template's children can be searched and their components read although the template is
    // not in play.
    auto* base = spike->transform().Find("Base");
    ASSERT_NE(base, nullptr);
    auto* probe = base->gameObject().GetComponent<test::Probe>();
    EXPECT_FALSE(probe->partner);
    EXPECT_EQ(probe->hits, 0);
    EXPECT_TRUE(test::Probe::Journal().empty()) << "templates never wake";
}

struct BadFile {
    // Serves as the file's name and as the suffix of the test's name, so it must be unique and
    // made of letters, digits and underscores.
    const char* name;
    const char* content;
    const char* expected;  // a part of the one-line message
};

// Found by GoogleTest through argument lookup; without it a failing case would be shown as raw
// bytes instead of its name.
void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

// Takes the parameter interface alone, since LoaderTest already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class BadFileTest : public LoaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, IsRefusedWithOneLineNamingFilePathAndFault) {
    const BadFile& bad = GetParam();
    const test::TempDir temp("bad-scenes");
    const auto dir = temp.Path() / "scenes";
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(dir.parent_path() / "templates");
    {
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the loader opens it. The case late_error_after_template refers to this
        // template.
        std::ofstream(dir.parent_path() / "templates" / "empty.json") << R"({"name": "Empty"})";
    }
    const std::string path = (dir / (std::string(bad.name) + ".scene.json")).string();
    std::ofstream(path) << bad.content;

    // Read ahead or not, a bad scene is refused with the same line.
    std::string first;
    // The order matters: the pass without reading ahead runs first and leaves its message in
    // `first`, which the second pass must match word for word.
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "read ahead" : "read when loaded");
        platform::ContentLoader loader(scene, dir.parent_path().string());
        // Outside the try block, so an exception from here would fail the test: the fault in a
        // file read ahead has to wait until LoadScene asks for that scene.
        if (ahead) loader.PrefetchScene(path);
        try {
            loader.LoadScene(path);
            FAIL() << "loaded a bad file";
        } catch (const platform::LoadError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            // rfind with position 0 can match at the very start alone, which makes it a test for a
            // prefix.
            EXPECT_EQ(message.rfind(path, 0), 0u) << "names the file first: " << message;
            EXPECT_NE(message.find(bad.expected), std::string::npos) << message;
            if (ahead) {
                EXPECT_EQ(message, first);
            }
            first = message;
        }
        // Both passes load into the fixture's one scene, so whatever the first refusal left behind
        // would still be seen after the second.
        EXPECT_TRUE(scene.AllObjects().empty()) << "nothing half-loaded stays";
        EXPECT_TRUE(scene.Templates().empty());
        EXPECT_TRUE(test::Probe::Journal().empty()) << "nothing of a bad file runs";
    }
}

constexpr const char* kGood = R"("objects": [{"id": "p", "components": [{"type": "Probe", "id": "pp"}]}])";

// The expected places are JSON pointers that count from 0: /objects/0/components/2/pieces/1 is the
// second piece of the third component of the first object. In the last case the first object
// refers to a good template and the fault sits in the second object, which gives the check for
// leftover templates something to catch.
INSTANTIATE_TEST_SUITE_P(
    Loader, BadFileTest,
    ::testing::Values(
        BadFile{"not_json", "{\"objects\": [", "not valid JSON"},
        BadFile{"unknown_type", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
                "/objects/0/components/0/type: unknown component type 'Nope'"},
        BadFile{"unknown_field", R"({"objects": [{"components": [{"type": "Probe", "labl": "x"}]}]})",
                "/objects/0/components/0/labl: unknown field 'labl' of Probe"},
        BadFile{"wrong_kind", R"({"objects": [{"components": [{"type": "Probe", "label": 3}]}]})",
                "/objects/0/components/0/label: expected a string"},
        BadFile{"wrong_kind_in_list",
                R"({"objects": [{"id": "o", "components": [{"type": "Holder", "required": "#p"}, {"type": "Probe", "id": "p"}, {"type": "Holder", "required": "#p", "pieces": ["#o", 4]}]}]})",
                "/objects/0/components/2/pieces/1: expected a reference"},
        BadFile{"reference_to_nothing", R"({"objects": [{"components": [{"type": "Probe", "partner": "#ghost"}]}]})",
                "/objects/0/components/0/partner: reference to nothing"},
        BadFile{"missing_file", R"({"objects": [{"components": [{"type": "Probe", "target": "templates/gone.json"}]}]})",
                "there is no file 'templates/gone.json'"},
        BadFile{"wrong_type",
                R"({"objects": [{"id": "o", "name": "O"}, {"components": [{"type": "Probe", "partner": "#o"}]}]})",
                "/objects/1/components/0/partner: reference to the wrong type: expected Probe"},
        BadFile{"required_unset", R"({"objects": [{"components": [{"type": "Holder"}]}]})",
                "/objects/0/components/0: the reference required of Holder must be set"},
        BadFile{"unknown_layer", R"({"layers": ["Default"], "objects": [{"layer": "Water"}]})",
                "/objects/0/layer: unknown layer 'Water'"},
        BadFile{"unknown_object_key", R"({"objects": [{"nmae": "x"}]})", "/objects/0/nmae: unknown key"},
        BadFile{"bad_wiring",
                R"({"objects": [{"id": "a", "components": [{"type": "Probe", "onPoke": [{"target": "#a", "call": "Fly"}]}]}]})",
                "/objects/0/components/0/onPoke/0/call: the target has no operation 'Fly'"},
        BadFile{"duplicate_id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", "/objects/1/id: the id 'a' is used twice"},
        BadFile{"unknown_section", R"({"physiks": {}, "objects": []})", "/physiks: unknown section"},
        BadFile{"late_error_after_template",
                R"({"objects": [{"components": [{"type": "Probe", "target": "templates/empty.json"}]}, {"components": [{"type": "Probe", "label": false}]}]})",
                "/objects/1/components/0/label: expected a string"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
