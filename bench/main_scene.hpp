// The main scene as the benchmarks play it: headless, with the game's types and a headless run's
// services, and a run started past the second character's opening wait.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "game/game_manager.hpp"
#include "game/game_types.hpp"
#include "platform/app/platform_types.hpp"
#include "platform/app/run_options.hpp"
#include "platform/app/services.hpp"
#include "platform/core/engine.hpp"
#include "platform/reflect/loader.hpp"
#include "platform/render/render_service.hpp"
#include "terrain/terrain_generator.hpp"

namespace bench {

inline const std::string kAssets = std::string(ARDO_SOURCE_DIR) + "/assets";

/// A headless renderer that draws every frame (a headless run draws only the frames it captures);
/// `bench` names the benchmark in the one line said when it cannot be made.
inline std::unique_ptr<platform::RenderService> EveryFrameRenderer(const char* bench) {
    platform::RenderService::Options every;
    every.headless = true;
    every.drawEveryFrame = true;
    std::string error;
    auto service = platform::RenderService::Create(every, error);
    if (!service) {
        std::fprintf(stderr, "%s: %s\n", bench, error.c_str());
        std::exit(1);
    }
    return service;
}

/// Registers the engine's and the game's types and adds a headless run's services to `engine`.
inline void AddHeadlessServices(platform::Engine& engine) {
    platform::RegisterPlatformTypes();
    Tolvane::RegisterGameTypes();
    platform::RunOptions options;
    options.headless = true;
    std::ostringstream err;
    platform::AddStandardServices(engine, options, err);
}

/// Loads the main scene into `engine`; its game controller.
inline Tolvane::GameManager* LoadMainScene(platform::Engine& engine) {
    platform::ContentLoader loader(engine.GetScene(), kAssets);
    loader.LoadScene(kAssets + "/scenes/main.scene.json");
    return Tolvane::GameManager::Singleton();
}

/// Starts a run and plays on until the second character has gone and the runner is on its way.
inline void StartRun(platform::Engine& engine, Tolvane::GameManager& game) {
    game.StartGame();
    while (game.isZibboIsMoving() && engine.GetClock().frameCount < 3000) engine.RunFrame();
    for (int i = 0; i < 30; ++i) engine.RunFrame();
}

/// Counts the pieces the terrain generator places and removes, background ones included: frames that
/// change the count are events, not the quiet frames allocation counts are about.
class PieceChanges {
public:
    PieceChanges() {
        for (auto* event : Events()) event->Subscribe(Handler(&Counted));
    }
    ~PieceChanges() {
        for (auto* event : Events()) event->Unsubscribe(Handler(&Counted));
    }
    PieceChanges(const PieceChanges&) = delete;
    PieceChanges& operator=(const PieceChanges&) = delete;
    long long Count() const { return s_changes; }

private:
    using Handler = platform::Handler<const std::string&, float>;
    static std::array<platform::Event<const std::string&, float>*, 4> Events() {
        using Generator = Tolvane::TerrainGeneration::TerrainGenerator;
        return {&Generator::OnBlockCreated, &Generator::OnBlockRemoved, &Generator::OnBackgroundBlockCreated,
                &Generator::OnBackgroundBlockRemoved};
    }
    static void Counted(const std::string&, float) { ++s_changes; }
    static inline long long s_changes = 0;
};

}  // namespace bench
