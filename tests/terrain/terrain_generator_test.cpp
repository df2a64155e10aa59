// The terrain generator in a bare world: placement by sections, level length and range, the weighted
// pick, background layers, reset, the piece under the runner, removal and refused placements.
#include "terrain/terrain_generator.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/game_manager.hpp"
#include "platform/app/trace.hpp"
#include "platform/core/log.hpp"
#include "platform/render/camera.hpp"
#include "terrain_world.hpp"

namespace {

using namespace Tolvane::TerrainGeneration;
using platform::Json;
using platform::Vector3;

// Function-local static shared by all CountingBlock instances. It outlives a single test, so SetUp
// clears it, and a test that wants the lines of one phase clears it again just before that phase.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

/// A piece that writes each hook call, with what the generator looked like then, into the journal.
class CountingBlock final : public Block {
public:
    void PreGenerate(TerrainGenerator& g) override { Note("Pre", g); }
    void PostGenerate(TerrainGenerator& g) override { Note("Post", g); }
    void OnRemove(TerrainGenerator& g) override { Note("OnRemove", g); }

private:
    // Builds lines such as "Post template blocks 1 x 30.0". IsTemplate tells whether the hook ran
    // on the shared template or on a placed copy, and the map size and CurrentX show whether it
    // ran before or after the generator updated its state. Going through Json prints the float as
    // "30.0", the form the expected strings use.
    void Note(const char* hook, const TerrainGenerator& g) {
        Journal().push_back(std::string(hook) + (gameObject().IsTemplate() ? " template" : " copy") + " blocks " +
                            std::to_string(g.Blocks().size()) + " x " + Json(g.CurrentX()).dump());
    }
};

/// A generator whose steps are counted, to show the every-frame work and the reset go through the
/// overridable slots.
class CountingGenerator final : public TerrainGenerator {
public:
    // Counts the call, then runs the real pass, so pieces are still removed as in the base class.
    // The count rises only if the caller goes through the virtual slot.
    void Remove() override {
        ++removes;
        TerrainGenerator::Remove();
    }
    void Reset() override {
        ++resets;
        TerrainGenerator::Reset();
    }
    int removes = 0;
    int resets = 0;
};

// Kept as Json so that they fit straight into the field lists; comparisons with TemplateFile()
// convert them back to strings.
const Json kStart = "templates/terrain/start.json";
const Json kMiddle = "templates/terrain/middle.json";
const Json kEnd = "templates/terrain/end.json";

class TerrainGeneratorTest : public test::TerrainWorld {
protected:
    // The base SetUp comes first because it creates the engine and the runner. The two counting
    // types must be registered before Template or MakeGenerator is used with them, since Read
    // looks a type up by name and fails the test when it is unknown.
    void SetUp() override {
        TerrainWorld::SetUp();
        auto& r = platform::TypeRegistry::Global();
        r.Register<CountingBlock>("CountingBlock");
        r.Register<CountingGenerator>("CountingGenerator");
        Journal().clear();
    }

    /// Plain 30-wide pieces in every section, no level length, the runner far away.
    TerrainGenerator* Plain(Json extra = Json::object()) {
        // The section counts are left out on purpose and keep their class defaults of 1, -1 and 1,
        // so a plain run is one start piece followed by middle pieces without end.
        Json fields = {{"m_LevelLength", 0}, {"m_StartBlocks", {kStart}}, {"m_MiddleBlocks", {kMiddle}},
                       {"m_EndBlocks", {kEnd}}};
        // Keys in extra replace the whole value of the same key, so an empty m_MiddleBlocks array
        // really empties the section instead of adding to the default list.
        fields.update(extra);
        MakeSettings(fields);
        return MakeGenerator();
    }
    // Steps placement directly, without running frames: game time stands still, the timed removal
    // pass does not run, and objects marked for destruction are not freed in between.
    void Generate(TerrainGenerator* g, int n) {
        for (int i = 0; i < n; ++i) g->Generate();
    }
    // The third argument of CreateObject makes the object a template of the scene, which is why
    // "#Counted" in a settings list can be resolved to it. The weight goes in through the
    // reflected field, as scene data would set it.
    Block* Template(const char* name, float width, float weight = 1) {
        auto* block = Scene().CreateObject(name, nullptr, true)->AddComponent<CountingBlock>();
        block->SetWidth(width);
        Read(*block, "CountingBlock", {{"m_Probability", weight}});
        return block;
    }
    platform::Camera* CameraAt(float x) {
        platform::GameObject* o = Scene().CreateObject("Camera");
        o->transform().SetPosition({x, 0, -10});
        auto* camera = o->AddComponent<platform::Camera>();
        // With 6 as half the height and an aspect of 16:9, the view reaches 6 * 16 / 9, about
        // 10.67 units, to either side of x. The removal cases depend on this half width.
        camera->SetOrthographicSize(6);
        camera->SetAspect(16.0f / 9.0f);
        return camera;
    }
};

TEST_F(TerrainGeneratorTest, TheFirstPieceGoesToZeroWhereverTheRunnerIs) {
    // At -500 a generate range of 100 ends at -400, so a piece with its right edge at 30 would be
    // out of range. It is placed all the same: the range does not hold back the first piece.
    for (float runnerX : {-500.0f, 0.0f, 5000.0f}) {
        SCOPED_TRACE(runnerX);
        runner->SetX(runnerX);
        TerrainGenerator* g = Plain();
        g->Generate();
        EXPECT_EQ(Xs(g->Blocks()), std::vector<float>{0});
        EXPECT_EQ(g->Blocks().begin()->first.y, 0);
        EXPECT_EQ(g->Blocks().begin()->first.z, 0);
        // CurrentX is the front, the right edge of the last piece and the x of the next one;
        // PreviousX is the front before that placement.
        EXPECT_EQ(g->CurrentX(), 30);
        EXPECT_EQ(g->PreviousX(), 0);
        EXPECT_EQ(g->LastBlock()->TemplateFile(), kStart);
        // The old generator has to be gone before the next round makes one, because a second
        // generator stands down while the first lives. Destruction takes effect with the frame,
        // hence the Frames call.
        platform::Destroy(&g->gameObject());
        Frames(1);
    }
}

TEST_F(TerrainGeneratorTest, SectionsFollowTheirCounts) {
    // A section hands over to the next when its placed count reaches its set count. Zero or a
    // negative count is never reached, so that section goes on without end. In the first row 2 + 3
    // + 1 pieces are placed in six steps and the last two steps add nothing.
    struct Case {
        int start, middle, end;
        bool emptyMiddle;
        std::string pieces;  // S, M, E in placement order, after 8 steps
        int placedStart, placedMiddle, placedEnd;
    } cases[] = {
        {2, 3, 1, false, "SSMMME", 2, 3, 1},
        {1, -1, 1, false, "SMMMMMMM", 1, 0, 0},  // the default counts: the middle never ends
        {0, 2, 1, false, "SSSSSSSS", 0, 0, 0},   // nor does a start section of 0
        {1, 2, 0, false, "SMMEEEEE", 1, 2, 0},
        {1, 1, 1, true, "S", 1, 0, 0},           // an empty middle: terrain stays there for good
    };
    // A runner this far ahead keeps the front within the generate range at all times, so nothing
    // but the section counts can stop placement.
    runner->SetX(1e6f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        TerrainGenerator* g = Plain({{"m_StartBlocksCount", c.start}, {"m_MiddleBlocksCount", c.middle},
                                     {"m_EndBlocksCount", c.end}, {"m_MiddleBlocks", c.emptyMiddle ? Json::array() : Json{kMiddle}}});
        Generate(g, 8);
        std::string pieces;
        // The map is ordered by placement x and terrain grows to the right, so reading it from
        // left to right gives the placement order.
        for (const std::string& file : Files(g->Blocks()))
            pieces += file == kStart ? 'S' : file == kMiddle ? 'M' : 'E';
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(g->GeneratedStartBlocksCount(), c.placedStart);
        EXPECT_EQ(g->GeneratedMiddleBlocksCount(), c.placedMiddle);
        EXPECT_EQ(g->GeneratedEndBlocksCount(), c.placedEnd);
        platform::Destroy(&g->gameObject());
        Frames(1);
    }
}

TEST_F(TerrainGeneratorTest, WhenTheSectionsAreUsedUpBackgroundGoesOn) {
    runner->SetX(1e6f);
    TerrainGenerator* g = Plain({{"m_StartBlocksCount", 1}, {"m_MiddleBlocksCount", 1}, {"m_EndBlocksCount", 1},
                                 {"m_BackgroundLayers", {{{"name", "clouds"}, {"Blocks", {"templates/terrain/cloud.json"}}}}}});
    Generate(g, 10);
    // The first ten steps more than use up the three terrain pieces. Anything the background gains
    // in the next 40 steps is therefore placed with the terrain finished; at about one piece in
    // two steps, the margin of 5 is wide.
    const std::size_t background = g->BackgroundBlocks().size();
    Generate(g, 40);
    EXPECT_EQ(g->Blocks().size(), 3u);
    EXPECT_GT(g->BackgroundBlocks().size(), background + 5);
}

TEST_F(TerrainGeneratorTest, TheLevelLengthStopsTheTerrainFront) {
    // The length is compared with the front before a piece is placed, so the last piece may reach
    // past it. For 200 the front of 180 still allows a seventh piece, which ends at 210; for 30
    // the first piece already brings the front to the limit. Zero and negative lengths set no
    // limit, so all 12 steps place.
    struct Case {
        float levelLength;
        std::size_t pieces;
    } cases[] = {{200, 7}, {0, 12}, {-1, 12}, {30, 1}};
    runner->SetX(1e6f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelLength);
        TerrainGenerator* g = Plain({{"m_LevelLength", c.levelLength}});
        Generate(g, 12);
        ASSERT_EQ(g->Blocks().size(), c.pieces);
        EXPECT_EQ(Xs(g->Blocks()).back(), 30.0f * static_cast<float>(c.pieces - 1));
        platform::Destroy(&g->gameObject());
        Frames(1);
    }
}

TEST_F(TerrainGeneratorTest, TerrainReachesTheGenerateRangeAheadOfTheRunner) {
    // What counts is the right edge the next piece would have, and it must be strictly less than
    // the runner's x plus 100. With the front at 90 that edge is 120, so the fourth piece has to
    // wait until the runner is past 20.
    runner->SetX(0);
    TerrainGenerator* g = Plain();
    Generate(g, 3);
    EXPECT_EQ(Xs(g->Blocks()), (std::vector<float>{0, 30, 60})) << "would-be edges 60 and 90 are short of 100";
    Generate(g, 3);
    EXPECT_EQ(g->Blocks().size(), 3u) << "the next would reach 120";
    runner->SetX(20);
    g->Generate();
    EXPECT_EQ(g->Blocks().size(), 3u) << "120 is not short of 20 + 100";
    runner->SetX(20.5f);
    g->Generate();
    EXPECT_EQ(Xs(g->Blocks()).back(), 90);
}

TEST_F(TerrainGeneratorTest, ChooseFromPicksByWeightWithTiesToTheLaterEntry) {
    Block* a = Template("A", 1, 1);
    Block* b = Template("B", 1, 1);
    Block* c = Template("C", 1, 2);
    Block* zeroA = Template("Z1", 1, 0);
    Block* zeroB = Template("Z2", 1, 0);
    // The draw is scaled by the sum of the weights and the entries are walked in order, each
    // taking the part of the range below its running total. For weights 1, 1, 2 the sum is 4: r
    // from 0 up to 1 gives a, from 1 up to 2 gives b, and the rest gives c. When no entry matches,
    // the last one is returned, so a list of zero weights still yields a piece.
    const std::vector<platform::Ref<Block>> weights112{a, b, c}, weights11{a, b}, weights00{zeroA, zeroB}, one0{a, zeroA};
    struct Case {
        const std::vector<platform::Ref<Block>>* list;
        double draw;
        Block* picked;
    } cases[] = {
        {&weights112, 0, a},     {&weights112, 0.25, b},  // r 1.0 is not less than 1
        {&weights112, 0.5, c},   {&weights112, 1.0, c},   // r 4 falls through to the last
        {&weights11, 0.5, b},    {&weights11, 0.49, a},   {&weights00, 0, zeroB},
        {&weights00, 0.5, zeroB}, {&weights00, 1, zeroB}, {&one0, 0.999, a},  // weight 0 only by falling through
        {&one0, 1, zeroA},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.draw);
        platform::Random::Script({k.draw});
        // The streamed text is evaluated only when the check fails, so a passing row makes one
        // pick from its one scripted draw.
        EXPECT_EQ(TerrainGenerator::ChooseFrom(*k.list), k.picked) << "picked " << TerrainGenerator::ChooseFrom(*k.list);
    }
    // The scripted 0.7 must still be there after the call. A draw spent on an empty list would
    // shift all later results of a scripted or seeded run.
    platform::Random::Script({0.7});
    EXPECT_EQ(TerrainGenerator::ChooseFrom(std::vector<platform::Ref<Block>>{}), nullptr);
    EXPECT_FLOAT_EQ(platform::Random::Value(), 0.7f) << "an empty list draws nothing";
}

TEST_F(TerrainGeneratorTest, ABackgroundPieceTakesADrawnWidthAndItsTemplatesHeight) {
    runner->SetX(1e6f);
    MakeSettings({{"m_BackgroundLayers", {{{"name", "clouds"}, {"Blocks", {"templates/terrain/cloud.json"}}}}}});
    TerrainGenerator* g = MakeGenerator();
    // A step that takes the layer uses three draws, one that skips it uses a single draw and
    // leaves the layer as it was. The scripted width is used as it stands: 7.25 moves the front
    // from 0 to 7.25, and the third step's width of 1 moves it on to 8.25. With a single layer the
    // farthest background x equals that layer's front.
    struct Step {
        std::vector<double> draws;  // take the layer or not, the pick, the width
        float currentX, previousX;
        std::size_t pieces;
    } steps[] = {{{1, 0, 7.25}, 7.25f, 0, 1}, {{0}, 7.25f, 0, 1}, {{1, 0.9, 1}, 8.25f, 7.25f, 2}};
    for (const Step& s : steps) {
        platform::Random::Script(s.draws);
        g->Generate();
        const BackgroundLayer& layer = g->BackgroundLayers()[0];
        EXPECT_EQ(layer.CurrentX, s.currentX);
        EXPECT_EQ(layer.PreviousX, s.previousX);
        EXPECT_EQ(g->BackgroundBlocks().size(), s.pieces);
        EXPECT_EQ(g->FathestBackgroundX(), s.currentX);
        EXPECT_EQ(layer.LastBlock.Get(), g->BackgroundBlocks().rbegin()->second.Get());
    }
    EXPECT_EQ(g->BackgroundBlocks().begin()->first.y, 5);
    EXPECT_EQ(g->BackgroundBlocks().begin()->first.z, 1);
    EXPECT_EQ(g->BackgroundBlocks().begin()->second->Width(), 7.25f);
    EXPECT_TRUE(g->Blocks().empty()) << "no terrain templates, and no draw spent on them";

    // From here the draws come from the generator seeded in SetUp. With an even chance, 400 steps
    // should give about 200 pieces, so the bounds of 150 and 260 leave ample room.
    platform::Random::ClearScript();
    Generate(g, 400);
    const auto& map = g->BackgroundBlocks();
    EXPECT_GT(map.size(), 150u) << "about half the frames";
    EXPECT_LT(map.size(), 260u);
    for (auto it = map.begin(); std::next(it) != map.end(); ++it) {
        const float width = it->second->Width();
        ASSERT_GE(width, 1);
        ASSERT_LE(width, 10);
        // Exact float equality is fair here, because the check repeats the sum that moved the
        // layer's front.
        ASSERT_EQ(std::next(it)->first.x, it->first.x + width) << "the layer moved on by exactly the width";
        ASSERT_EQ(it->second->transform().Position().y, 5);
    }
    EXPECT_EQ(lastSettings->BackgroundLayers()[0].CurrentX, 0) << "the asset's record is never written";
    EXPECT_EQ(lastSettings->BackgroundLayers()[0].LastBlock.Get(), nullptr);
}

TEST_F(TerrainGeneratorTest, ResetTearsEverythingDownThroughOnRemove) {
    runner->SetX(1e6f);
    Block* counted = Template("Counted", 30);
    MakeSettings({{"m_LevelLength", 0}, {"m_StartBlocks", {"#Counted"}}, {"m_MiddleBlocks", {"#Counted"}},
                  {"m_BackgroundLayers",
                   {{{"name", "clouds"}, {"Blocks", {"templates/terrain/cloud.json"}}},
                    {{"name", "hills"}, {"Blocks", {"templates/terrain/hill.json"}}, {"CurrentX", 40}}}}});
    auto* g = MakeGenerator<CountingGenerator>(Json::object(), "CountingGenerator");
    int backgroundRemoved = 0;
    // The handler is kept in a named variable since Unsubscribe needs the same one. It holds a
    // reference to a local counter while the event is static, so it must be taken off before the
    // test returns.
    const TerrainGenerator::BlockHandler removed{[&](const std::string&, float) { ++backgroundRemoved; }};
    TerrainGenerator::OnBackgroundBlockRemoved.Subscribe(removed);
    // The order of the script is the order of work in a step: terrain first, then the layers in
    // turn, each with take, pick and width. The second layer starts at its authored 40 and a width
    // of 5 brings it to 45.
    platform::Random::Script({0, 1, 0, 5, 1, 0, 5});  // terrain pick, then both layers take a piece
    g->Generate();
    EXPECT_EQ(g->BackgroundLayers()[1].CurrentX, 45) << "an authored CurrentX is the first piece's x";
    Generate(g, 19);
    // Taken after all 20 steps, so the count includes the copies that the reset must free; the sum
    // after the reset is built on it.
    const std::size_t objects = Scene().AllObjects().size();
    const std::size_t backgroundPlaced = g->BackgroundBlocks().size();
    const float previousX = g->PreviousX();
    ASSERT_EQ(g->Blocks().size(), 20u);
    EXPECT_EQ(counted->Width(), 30);
    // Drops the Pre and Post lines of the 20 placements, leaving just what the reset writes.
    Journal().clear();

    // Raises the game's event instead of calling Reset, which also shows that the generator
    // listens to it.
    Tolvane::GameManager::OnReset.Raise();
    TerrainGenerator::OnBackgroundBlockRemoved.Unsubscribe(removed);
    EXPECT_EQ(g->resets, 1) << "through the overridable slot";
    EXPECT_EQ(std::count_if(Journal().begin(), Journal().end(), [](const std::string& l) { return l.starts_with("OnRemove copy"); }), 20);
    EXPECT_EQ(static_cast<std::size_t>(backgroundRemoved), backgroundPlaced);
    EXPECT_TRUE(g->Blocks().empty());
    EXPECT_TRUE(g->BackgroundBlocks().empty());
    EXPECT_EQ(g->CurrentX(), 0);
    EXPECT_EQ(g->PreviousX(), previousX) << "kept";
    EXPECT_EQ(g->FathestBackgroundX(), 0);
    EXPECT_EQ(g->LastBlock(), nullptr);
    // The hills layer goes to 0 as well, not back to its authored 40: that value serves the first
    // run alone.
    for (const BackgroundLayer& layer : g->BackgroundLayers()) {
        EXPECT_EQ(layer.CurrentX, 0);
        EXPECT_EQ(layer.LastBlock.Get(), nullptr);
    }
    EXPECT_EQ(g->GeneratedStartBlocksCount() + g->GeneratedMiddleBlocksCount() + g->GeneratedEndBlocksCount(), 0);
    Frames(1);
    // The frame frees the 20 terrain copies and the background copies, then places one terrain
    // piece. How many layers take a piece in that frame depends on the draws, so their number is
    // read from the map instead of being fixed.
    EXPECT_EQ(Scene().AllObjects().size(), objects - 20 - backgroundPlaced + 1 + g->BackgroundBlocks().size())
        << "every copy freed; the frame placed the first piece again";
    EXPECT_EQ(Xs(g->Blocks()), std::vector<float>{0});
    for (const auto& entry : g->BackgroundBlocks()) EXPECT_EQ(entry.first.x, 0) << "every layer starts at 0 again";
}

TEST_F(TerrainGeneratorTest, HooksRunOnTheTemplateAroundEachPlacementAndOnTheCopyAtRemoval) {
    runner->SetX(1e6f);
    Template("Counted", 30);
    MakeSettings({{"m_StartBlocks", {"#Counted"}}, {"m_MiddleBlocks", {"#Counted"}}});
    TerrainGenerator* g = MakeGenerator();
    Generate(g, 2);
    // The argument is the placement position, the key of the map. The journal shows that OnRemove
    // runs while the piece is still registered, with 2 blocks counted, and that removing a piece
    // leaves the front at 60.
    g->RemoveBlockAt({0, 0, 0});
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Pre template blocks 0 x 0.0", "Post template blocks 1 x 30.0",
                                                   "Pre template blocks 1 x 30.0", "Post template blocks 2 x 60.0",
                                                   "OnRemove copy blocks 2 x 60.0"}));
    EXPECT_EQ(Xs(g->Blocks()), std::vector<float>{30});
}

TEST_F(TerrainGeneratorTest, TheBlockUnderTheRunnerGoesByPlacementXAndWidth) {
    runner->SetX(1e6f);
    TerrainGenerator* g = Plain();
    Generate(g, 3);  // [0, 30) [30, 60) [60, 90)
    // If the copy's transform were used, the rows for 89.99 and 500 below would both give the
    // opposite result.
    g->Blocks().rbegin()->second->transform().SetPosition({500, 0, 0});  // the placement x counts, not this
    struct Case {
        float x;
        float block;  // its placement x; -1 for none
    } cases[] = {{0, 0}, {29.99f, 0}, {30, 30}, {89.99f, 60}, {90, -1}, {-0.01f, -1}, {500, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        runner->SetX(c.x);
        Block* found = g->GetCharacterBlock();
        if (c.block < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(g->Blocks().at({c.block, 0, 0}).Get(), found);
        }
    }
}

TEST_F(TerrainGeneratorTest, TheRemovalPassKeepsWhatTheRunnerOrTheCameraStillNeeds) {
    // A piece goes when its right edge is left of a limit. For the runner alone that is x less the
    // range: 250 - 100 = 150. A camera further back moves the limit to its left view edge less the
    // range: at 200 that is 200 - 10.67 - 100 = 89.33, so the piece at 60, ending at 90, stays. A
    // range of -50 taken literally would put the limit at 145 and remove the piece from 90 to 120
    // under a runner at 95.
    struct Case {
        const char* name;
        float runnerX, destroyRange;
        bool camera;
        float cameraX;
        std::vector<float> kept;
    } cases[] = {
        {"behind the runner", 250, 100, false, 0, {120, 150, 180, 210, 240, 270}},  // right edge 150 is not left of 150
        {"the camera lags", 250, 100, true, 100, {0, 30, 60, 90, 120, 150, 180, 210, 240, 270}},
        {"the camera ahead", 250, 100, true, 200, {60, 90, 120, 150, 180, 210, 240, 270}},
        {"a negative range counts as 0", 95, -50, false, 0, {90, 120, 150, 180, 210, 240, 270}},
        {"the front piece stays", 400, 0, false, 0, {270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All ten pieces, 0 to 270, must be placed before the case begins, so the runner starts
        // far ahead and is moved to its real x after Generate.
        runner->SetX(1e6f);
        TerrainGenerator* g = Plain();
        Read(*g, "DefaultTerrainGenerator", {{"m_DestroyRange", c.destroyRange}});
        platform::Camera* camera = c.camera ? CameraAt(c.cameraX) : nullptr;
        Generate(g, 10);
        runner->SetX(c.runnerX);
        Block* under = g->GetCharacterBlock();
        g->Remove();
        EXPECT_EQ(Xs(g->Blocks()), c.kept);
        // In the last case the runner at 400 is beyond the final edge of 300, so there is no piece
        // under it to compare.
        if (under) {
            EXPECT_EQ(g->GetCharacterBlock(), under);
        }
        g->SetEnabled(false);  // a frame to free what was removed, placing and removing nothing more
        Frames(1);
        // The 2 are the runner and the generator. The count is exact, so each case must clear away
        // its own pieces, generator and camera before the next one starts.
        EXPECT_EQ(Scene().AllObjects().size(), 2 + c.kept.size() + (camera ? 1 : 0)) << "removed copies are freed";
        g->RemoveAll();
        platform::Destroy(&g->gameObject());
        if (camera) platform::Destroy(&camera->gameObject());
        Frames(1);
    }
}

TEST_F(TerrainGeneratorTest, TheRemovalPassRunsEveryFiveSecondsOfGameTime) {
    runner->SetX(0);
    MakeSettings({{"m_StartBlocks", {kStart}}, {"m_MiddleBlocks", {kMiddle}}});
    auto* g = MakeGenerator<CountingGenerator>(Json::object(), "CountingGenerator");
    // With the scale at 0, frames still run but game time does not advance. The removal timer
    // follows game time; placement happens per frame and reaches its three pieces regardless.
    platform::Time::SetTimeScale(0);
    Frames(120);
    EXPECT_EQ(g->removes, 0) << "game time stands still";
    EXPECT_EQ(g->Blocks().size(), 3u) << "placement goes on while frozen";
    platform::Time::SetTimeScale(1);
    Frames(1);
    EXPECT_EQ(g->removes, 1) << "the first frame whose game time is above 0";
    // At 60 frames a second the next pass is due about 300 frames after the first. 295 frames stop
    // just short of it and 10 more pass it, which leaves room for rounding in the summed time.
    Frames(295);
    EXPECT_EQ(g->removes, 1);
    Frames(10);
    EXPECT_EQ(g->removes, 2);
}

TEST_F(TerrainGeneratorTest, APlacementOntoATakenPositionIsRefusedAndLoggedOnce) {
    auto log = std::make_shared<platform::MemoryLogSink>();
    auto previous = platform::SetLogSink(log);
    runner->SetX(1e6f);
    MakeSettings({{"m_StartBlocks", {kStart}},
                  {"m_BackgroundLayers", {{{"name", "clouds"}, {"Blocks", {"templates/terrain/cloud.json"}}}}}});
    TerrainGenerator* g = MakeGenerator();
    Block* prefab = lastSettings->StartBlocks()[0].Get();
    BackgroundBlock* cloud = lastSettings->BackgroundLayers()[0].Blocks[0].Get();
    ASSERT_TRUE(g->CreateBlock(prefab, {0, 0, 0}));
    // The copy lands at (0, 5, 1), with y and z from the template. That is why the attempt below
    // with y -3 and z 9 hits the same taken position. The last argument is the index of the layer.
    ASSERT_TRUE(g->CreateBackgroundBlock(cloud, {0, 0, 0}, g->BackgroundLayers()[0], 0));
    Block* first = g->Blocks().begin()->second.Get();
    const std::size_t objects = Scene().AllObjects().size();
    const float front = g->CurrentX();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(g->CreateBlock(prefab, {0, 0, 0}));
        EXPECT_FALSE(g->CreateBackgroundBlock(cloud, {0, -3, 9}, g->BackgroundLayers()[0], 0)) << "y and z are the template's";
    }
    // These four calls fail quietly. The log is compared as a whole further down, so a line
    // written by one of them would fail the test, as would a second line for a repeated refusal.
    EXPECT_FALSE(g->CreateBlock(nullptr, {60, 0, 0}));
    EXPECT_FALSE(g->CreateBackgroundBlock(nullptr, {60, 0, 0}, g->BackgroundLayers()[0], 0));
    EXPECT_FALSE(g->CreateBackgroundBlock(cloud, {60, 0, 0}, g->BackgroundLayers()[0], 1)) << "no such layer";
    EXPECT_FALSE(g->RemoveBlockAt({1, 0, 0})) << "nothing registered there";
    platform::SetLogSink(previous);

    EXPECT_EQ(log->Lines(), (std::vector<std::string>{
                                "TerrainGenerator: a terrain piece of templates/terrain/start.json was not placed at "
                                "(0.0, 0.0, 0.0): a piece is already there",
                                "TerrainGenerator: a background piece of templates/terrain/cloud.json was not placed at "
                                "(0.0, 5.0, 1.0): a piece is already there"}));
    EXPECT_EQ(Scene().AllObjects().size(), objects) << "nothing copied";
    EXPECT_EQ(g->Blocks().begin()->second.Get(), first) << "the old copy stays registered";
    EXPECT_EQ(g->CurrentX(), front);
    EXPECT_EQ(g->Blocks().size(), 1u);
    EXPECT_EQ(g->BackgroundBlocks().size(), 1u);
}

TEST_F(TerrainGeneratorTest, APieceMovedByMistakeIsStillRemoved) {
    runner->SetX(1e6f);
    TerrainGenerator* g = Plain();
    Generate(g, 2);
    // The piece stays registered under its placement x of 0 while its object stands at 7. Removal
    // has to go by the map entry; a lookup by the current position would miss it.
    g->Blocks().begin()->second->transform().SetPosition({7, 1, 0});
    g->RemoveAll();
    EXPECT_TRUE(g->Blocks().empty());
    Frames(1);
    EXPECT_EQ(Scene().AllObjects().size(), 3u) << "the runner, the generator and the first piece placed anew";
}

TEST_F(TerrainGeneratorTest, ASecondGeneratorStandsDown) {
    TerrainGenerator* first = Plain();
    EXPECT_EQ(TerrainGenerator::Singleton(), first);
    TerrainGenerator* second = MakeGenerator();
    // The frame gives both generators the chance to place. The first has its piece, and the search
    // by type no longer finds the second.
    Frames(1);
    EXPECT_EQ(TerrainGenerator::Singleton(), first);
    EXPECT_EQ(first->Blocks().size(), 1u);
    EXPECT_EQ(Scene().FindObjectOfType<DefaultTerrainGenerator>(), first);
    (void)second;
    platform::Destroy(&first->gameObject());
    Frames(1);
    // The second generator does not step in when the first is destroyed, so the slot is left
    // empty.
    EXPECT_EQ(TerrainGenerator::Singleton(), nullptr);
}

// The whole loop through the scene file: a runner at 8 units a second with the camera on it.
TEST(TerrainGeneratorRun, ALongRunStaysBoundedAndTracesEveryPiece) {
    // This test does not use the fixture, so it registers the types and sets up the random source
    // itself. The fixed seed makes the long run repeatable.
    Tolvane::RegisterGameTypes();
    test::RegisterTestTypes();
    platform::Random::ClearScript();
    platform::Random::Seed(3);
    // The process id keeps test processes running at the same time out of each other's trace file.
    const auto folder = std::filesystem::temp_directory_path() / ("ardo-terrain-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string tracePath = (folder / "trace.jsonl").string();
    std::size_t low = SIZE_MAX, high = 0;
    {
        // The inner block ends the engine and the trace writer before the file is read back below.
        platform::Engine engine(platform::Clock::Fixed(1.0 / 60));
        platform::ContentLoader loader(engine.GetScene(), test::TerrainFixtures());
        loader.LoadScene(test::TerrainFixtures() + "/scenes/terrain.scene.json");
        auto* runner = engine.GetScene().FindObjectOfType<test::TestCharacter>();
        TerrainGenerator* g = TerrainGenerator::Singleton();
        ASSERT_TRUE(runner && g);
        platform::TraceWriter trace;
        std::string error;
        // Opened after loading but before the first frame, so the trace starts with the very first
        // placement, which is checked below.
        ASSERT_TRUE(trace.Open(tracePath, error)) << error;
        std::vector<std::string> tooNear;
        // The event passes the file and the placement x but no width, so the width is worked out
        // from the file. The test is the removal rule turned round: a piece whose right edge is
        // not left of the runner less the destroy range was removed too early.
        const TerrainGenerator::BlockHandler removed{[&](const std::string& file, float x) {
            const float width = file == "templates/terrain/short.json" ? 10.0f : 30.0f;
            if (x + width >= runner->transform().Position().x - g->DestroyRange()) tooNear.push_back(file);
        }};
        TerrainGenerator::OnBlockRemoved.Subscribe(removed);
        for (int frame = 0; frame < 30000; ++frame) {
            engine.RunFrame();
            // Checked after every frame, since a single gap in the terrain or a piece removed too
            // soon would leave the runner with nothing under it.
            ASSERT_NE(g->GetCharacterBlock(), nullptr) << "frame " << frame;
            // Sampling starts after 50 seconds of game time, about 400 units in, when pieces are
            // being removed as well as placed. A leak would show as a rising count in the later
            // samples.
            if (frame >= 3000 && frame % 500 == 0) {
                low = std::min(low, engine.GetScene().AllObjects().size());
                high = std::max(high, engine.GetScene().AllObjects().size());
            }
        }
        TerrainGenerator::OnBlockRemoved.Unsubscribe(removed);
        // 30000 frames at 1/60 second are 500 seconds, which at 8 units a second is about 4000
        // units.
        EXPECT_GT(runner->transform().Position().x, 3900);
        EXPECT_TRUE(tooNear.empty()) << tooNear.size() << " pieces removed within reach";
    }
    EXPECT_LT(high, 200u) << "live objects stay bounded (at least " << low << ")";

    std::ifstream in(tracePath);
    std::string line;
    int created = 0, removedLines = 0, background = 0;
    bool first = true;
    while (std::getline(in, line)) {
        const Json entry = Json::parse(line);
        const std::string event = entry["event"];
        if (event == "TerrainGenerator.CreateBlock") {
            if (first) {
                EXPECT_EQ(entry["args"], Json::parse(R"(["templates/terrain/start.json", 0.0])"));
            }
            first = false;
            ++created;
        }
        // The comparison yields 0 or 1, so adding it counts the matching lines.
        removedLines += event == "TerrainGenerator.RemoveBlock";
        background += event == "TerrainGenerator.CreateBackgroundBlock";
    }
    EXPECT_GT(created, 200) << "far more pieces than ever live at once";
    // Fewer than 20 created pieces may be left without a removal line: those still around the
    // runner when the run ends.
    EXPECT_GT(removedLines, created - 20);
    EXPECT_GT(background, 100);
    std::filesystem::remove_all(folder);
}

}  // namespace
