// ardo-run: plays the game in a window, or headless for tests and reproducible runs.
#include <iostream>
#include <string>
#include <vector>

#include "game/game_manager.hpp"
#include "game/auto_player.hpp"
#include "game/check_pieces_command.hpp"
#include "game/game_types.hpp"
#include "game/run_stats.hpp"
#include "game/extensions.hpp"
#include "platform/app/run_loop.hpp"
#include "platform/app/services.hpp"
#include "terrain/new_settings.hpp"

namespace {

// Prints the closing report: frames and clock times first, then the game's results, then the
// autoplay line if the scene holds an AutoPlayer. It reads the live scene, so it must run before
// the engine is torn down.
void Summary(platform::Engine& engine, const platform::RunOptions& options, long long framesPlayed, std::ostream& out) {
    const auto& clock = engine.GetClock();
    out << "Played " << framesPlayed << (framesPlayed == 1 ? " frame" : " frames") << (options.headless ? " headless" : "") << " ("
        << clock.realTime << " s of real time, " << clock.gameTime << " s of game time).\n";
    // A scene without a game manager is a valid run, so the null case prints its own line.
    if (auto* game = Tolvane::GameManager::Singleton()) {
        out << "Run " << (game->gameStarted() ? "started" : "not started") << ", distance "
            << Tolvane::Extensions::ToLength(game->Score()) << ", best "
            << Tolvane::Extensions::ToLength(game->HighScore()) << ", coins " << game->coin() << ".\n";
    } else {
        out << "The scene has no game controller.\n";
    }
    if (const auto* bot = engine.GetScene().FindObjectOfType<Tolvane::AutoPlayer>())
        out << "Autoplay: " << bot->Runs() << (bot->Runs() == 1 ? " run" : " runs") << ", best distance "
            << Tolvane::Extensions::ToLength(bot->BestDistance()) << ".\n";
}

// Adds the optional helper objects the command line asked for, before any frame runs, so that they
// take part from the first one.
void BeforeFirstFrame(platform::Engine& engine, const platform::RunOptions& options) {
    if (options.autoplay) engine.GetScene().CreateObject("AutoPlayer")->AddComponent<Tolvane::AutoPlayer>();
    if (!options.statsPath.empty()) {
        std::string error;
        // A statistics file that cannot be opened is reported on the error stream and does not
        // stop the game.
        if (!engine.GetScene().CreateObject("RunStats")->AddComponent<Tolvane::RunStats>()->Open(options.statsPath, error))
            std::cerr << "ardo-run: " << error << "; the run goes on without statistics\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string mainScene = std::string(ARDO_ASSET_DIR) + "/scenes/main.scene.json";
    // The two tool commands see the raw arguments before the general parser does. Each returns a
    // status only if it handled them, and the test is for presence, not value, so a status of 0
    // also ends the program here.
    if (auto status = Tolvane::TerrainGeneration::NewSettingsCommand(args, std::cout, std::cerr)) return *status;
    if (auto status = Tolvane::CheckPiecesCommand(args, mainScene, std::cout, std::cerr)) return *status;
    const platform::CommandLine command = platform::ParseCommandLine(args);
    if (std::holds_alternative<platform::HelpRequest>(command)) {
        // The tool commands are handled outside the parser, so their help is passed in to appear
        // with the rest.
        std::cout << platform::HelpText(Tolvane::TerrainGeneration::NewSettingsHelp() + Tolvane::CheckPiecesHelp());
        return platform::kExitOk;
    }
    if (std::holds_alternative<platform::VersionRequest>(command)) {
        std::cout << "ardo-run " << ARDO_VERSION << "\n";
        return platform::kExitOk;
    }
    if (const auto* error = std::get_if<platform::UsageError>(&command)) {
        std::cerr << "ardo-run: " << error->message << " (see ardo-run --help)\n";
        return platform::kExitUsage;
    }
    // Help, version and usage errors have returned by now, leaving the run options; std::get would
    // throw if the variant held anything else.
    platform::RunOptions options = std::get<platform::RunOptions>(command);

    // The hooks supply the game's part of the run: its types, services, extra objects, closing
    // report and default scene. The result of RunScene becomes the exit status.
    platform::RunHooks hooks;
    hooks.registerTypes = &Tolvane::RegisterGameTypes;
    hooks.addServices = &platform::AddStandardServices;
    hooks.beforeFirstFrame = &BeforeFirstFrame;
    hooks.summary = &Summary;
    hooks.defaultScene = mainScene;
    return platform::RunScene(options, hooks, std::cout, std::cerr);
}
