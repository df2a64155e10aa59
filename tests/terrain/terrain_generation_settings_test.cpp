// The settings asset: its defaults, and its invariants checked when the file is read, so that a bad
// file is refused with one line naming the file and the field.
#include "terrain/terrain_generation_settings.hpp"

#include <gtest/gtest.h>

#include "terrain/new_settings.hpp"
#include "terrain_world.hpp"

namespace {

using Tolvane::TerrainGeneration::TerrainGenerationSettings;

// Adds nothing to the terrain fixture; it gives these tests a suite name of their own.
class TerrainGenerationSettingsTest : public test::TerrainWorld {};

// These are the values of the class itself, with no file read. The default text is checked against
// the same numbers below, so a changed default has to be changed in both places.
TEST_F(TerrainGenerationSettingsTest, DefaultsOfANewAsset) {
    const TerrainGenerationSettings settings;
    EXPECT_EQ(settings.LevelLength(), 200);
    EXPECT_EQ(settings.StartBlocksCount(), 1);
    EXPECT_EQ(settings.MiddleBlocksCount(), -1);
    EXPECT_EQ(settings.EndBlocksCount(), 1);
    EXPECT_TRUE(settings.StartBlocks().empty());
    EXPECT_TRUE(settings.MiddleBlocks().empty());
    EXPECT_TRUE(settings.EndBlocks().empty());
    EXPECT_TRUE(settings.BackgroundLayers().empty());
}

TEST_F(TerrainGenerationSettingsTest, AGoodFileNamesItsTemplatesAndLayers) {
    auto* settings = dynamic_cast<TerrainGenerationSettings*>(loader->LoadAsset("settings/terrain/good.json"));
    // The cast gives null if the file holds another type of asset, and the test stops before using
    // it.
    ASSERT_NE(settings, nullptr);
    // A level length of 0 is accepted, unlike a piece width of 0.
    EXPECT_EQ(settings->LevelLength(), 0);
    ASSERT_EQ(settings->MiddleBlocks().size(), 2u);
    EXPECT_EQ(settings->MiddleBlocks()[1]->Width(), 10);
    EXPECT_EQ(settings->MiddleBlocks()[1]->TemplateFile(), "templates/terrain/short.json");
    ASSERT_EQ(settings->BackgroundLayers().size(), 2u);
    const auto& hills = settings->BackgroundLayers()[1];
    EXPECT_EQ(hills.name, "hills");
    // CurrentX is read from the file, while LastBlock is an unknown key there, as the
    // bad_layer_key case shows, and so starts out null.
    EXPECT_EQ(hills.CurrentX, 40);
    EXPECT_EQ(hills.LastBlock.Get(), nullptr);
    ASSERT_EQ(hills.Blocks.size(), 1u);
    EXPECT_EQ(hills.Blocks[0]->MinWidth(), 4);
}

// Each file must be refused with a LoadError of one line: the file, the JSON path of the entry,
// then the reason. Paths count from 0, so /m_MiddleBlocks/1 is the second middle piece.
TEST_F(TerrainGenerationSettingsTest, ABrokenInvariantIsABadFileNamingTheField) {
    struct Case {
        const char* file;
        const char* where;  // the JSON path of the offending entry
        const char* what;
    } cases[] = {
        {"bad_zero_width.json", "/m_MiddleBlocks/1", "templates/terrain/zero_width.json has m_Width 0"},
        {"bad_empty_entry.json", "/m_StartBlocks/1", "an empty entry"},
        {"bad_not_a_piece.json", "/m_EndBlocks/0", "reference to the wrong type"},
        {"bad_min_above_max.json", "/m_BackgroundLayers/0/Blocks/0", "0 < m_MinWidth <= m_MaxWidth"},
        {"bad_empty_layer_entry.json", "/m_BackgroundLayers/0/Blocks/1", "an empty entry"},
        {"bad_same_y_z.json", "/m_BackgroundLayers/1/Blocks/1",
         "templates/terrain/low_cloud.json stands at y 5.0, z 1.0 like templates/terrain/cloud.json of layer 0"},
        {"bad_layer_key.json", "/m_BackgroundLayers/0/LastBlock", "unknown key 'LastBlock'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = "settings/terrain/" + std::string(c.file);
        try {
            loader->LoadAsset(file);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining files are still tried.
            ADD_FAILURE() << "loaded";
        } catch (const platform::LoadError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix check.
            EXPECT_EQ(message.rfind(test::TerrainFixtures() + "/" + file + ": " + c.where + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.what), std::string::npos) << message;
        }
    }
}

TEST_F(TerrainGenerationSettingsTest, TheNewSettingsTextReadsBackAsTheDefaults) {
    platform::Json doc = platform::Json::parse(Tolvane::TerrainGeneration::DefaultSettingsText());
    EXPECT_EQ(doc["type"], "TerrainGenerationSettings");
    // The type key names the class and is not a field, so it is taken out before the fields are
    // counted and passed to MakeSettings.
    doc.erase("type");
    // Eight is the level length, three counts, three piece lists and the background layers. A
    // field added to the class needs an entry in the default text and a new count here.
    EXPECT_EQ(doc.size(), 8u) << "every field of the class";
    const TerrainGenerationSettings* read = MakeSettings(doc);
    EXPECT_EQ(read->LevelLength(), 200);
    EXPECT_EQ(read->StartBlocksCount(), 1);
    EXPECT_EQ(read->MiddleBlocksCount(), -1);
    EXPECT_EQ(read->EndBlocksCount(), 1);
    EXPECT_TRUE(read->StartBlocks().empty() && read->BackgroundLayers().empty());
}

}  // namespace
