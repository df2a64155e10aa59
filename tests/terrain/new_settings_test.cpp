// `ardo-run --new-settings FILE`: writes the default asset, never over an existing file.
#include "terrain/new_settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/scene.hpp"
#include "platform/reflect/loader.hpp"
#include "terrain/terrain_generation_settings.hpp"
#include "game/game_types.hpp"

namespace {

namespace fs = std::filesystem;
using namespace Tolvane::TerrainGeneration;

// Gives each test a fresh folder with an empty settings subfolder, named by process id so that
// test programs running side by side do not share it.
class NewSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("ardo-new-settings-" + std::to_string(::getpid()));
        // A file left by an earlier process with the same id would make the command refuse to
        // write, so the folder is emptied first.
        fs::remove_all(root);
        fs::create_directories(root / "settings");
    }
    void TearDown() override { fs::remove_all(root); }

    // Calls the command inside this process and turns an empty result, which means the arguments
    // are not for it, into -1. Both streams are emptied first, so out and err hold the text of the
    // latest call only.
    int Run(std::vector<std::string> args) {
        out.str({});
        err.str({});
        const auto status = NewSettingsCommand(args, out, err);
        return status ? *status : -1;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root;
    std::ostringstream out, err;
};

TEST_F(NewSettingsTest, WritesTheDefaultsOnceAndTheGameReadsThem) {
    const fs::path file = root / "settings" / "terrain.json";
    EXPECT_EQ(Run({"--new-settings", file.string()}), 0) << err.str();
    EXPECT_EQ(Read(file), DefaultSettingsText());

    // The asset names its type by a string, so the game's types are registered before the loader
    // reads it.
    Tolvane::RegisterGameTypes();
    platform::Scene scene;
    // The loader is rooted at the test's folder, so "settings/terrain.json" is the file just
    // written.
    platform::ContentLoader loader(scene, root.string());
    auto* settings = dynamic_cast<TerrainGenerationSettings*>(loader.LoadAsset("settings/terrain.json"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->LevelLength(), 200);
    EXPECT_EQ(settings->MiddleBlocksCount(), -1);

    // This text differs from the defaults, so an overwrite would show. The temporary stream closes
    // at the semicolon, before the command runs again.
    std::ofstream(file) << "{\"edited\": true}\n";
    EXPECT_EQ(Run({"--new-settings", file.string()}), kNewSettingsUsage);
    EXPECT_EQ(Read(file), "{\"edited\": true}\n") << "never overwritten";
    EXPECT_EQ(err.str(), "ardo-run: " + file.string() + " exists already; it was left as it is\n");
}

// An option is not taken as the file name, the command must come first and takes one file, and
// missing parent folders are not created. An existing folder counts as an existing file, hence the
// usage status and not the cannot-write one.
TEST_F(NewSettingsTest, BadUsageAndUnwritablePlacesGiveOneLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--new-settings"}, kNewSettingsUsage},
        {{"--new-settings", "--headless"}, kNewSettingsUsage},
        {{"--headless", "--new-settings", "x.json"}, kNewSettingsUsage},
        {{"--new-settings", "a.json", "b.json"}, kNewSettingsUsage},
        {{"--new-settings", (root / "no" / "such" / "folder.json").string()}, kNewSettingsCannotWrite},
        {{"--new-settings", root.string()}, kNewSettingsUsage},  // a folder that exists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(Run(c.args), c.status);
        const std::string message = err.str();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_TRUE(out.str().empty());
    }
    EXPECT_EQ(Run({"--headless", "--frames", "3"}), -1) << "not this command: the game runs";
}

TEST_F(NewSettingsTest, TheExecutableOffersTheCommandAndSaysSoInItsHelp) {
    // Runs the executable through the shell with its error stream joined to its output. Returns
    // the exit code, or -1 when the pipe cannot be opened or the process did not exit normally.
    const auto run = [](const std::string& args, std::string& output) {
        std::FILE* pipe = popen((std::string(ARDO_RUN_EXE) + " " + args + " 2>&1").c_str(), "r");
        if (!pipe) return -1;
        std::array<char, 4096> buffer{};
        output.clear();
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
        // pclose waits for the process and returns a raw wait status, from which the exit code
        // must be unpacked: on Linux an exit of 64 arrives as 64 × 256 = 16384.
        const int raw = pclose(pipe);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    std::string output;
    EXPECT_EQ(run("--help", output), 0);
    EXPECT_NE(output.find("--new-settings FILE"), std::string::npos) << output;
    EXPECT_NE(output.find("never overwritten (exit 64)"), std::string::npos) << output;
    const std::string file = (root / "made.json").string();
    EXPECT_EQ(run("--new-settings " + file, output), 0) << output;
    EXPECT_EQ(Read(file), DefaultSettingsText());
    EXPECT_EQ(run("--new-settings " + file, output), kNewSettingsUsage);
    EXPECT_EQ(output, "ardo-run: " + file + " exists already; it was left as it is\n");
}

}  // namespace
