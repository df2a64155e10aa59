/*
 * Ties the game's classes to plain text names in the process-wide type registry. MakeEngine in
 * piece_run.cpp calls this right after the platform's own types are registered and before a scene
 * is loaded, and SetFloatField later gets a component's field descriptions back from the same
 * registry. The function keeps no state of its own: what it does lives on in the registry.
 */
#include "game/game_types.hpp"

#include "ads/ads_initializer.hpp"
#include "ads/ads_network.hpp"
#include "ads/interstitial_ad_manager.hpp"
#include "ads/rate_us_manager.hpp"
#include "ads/read_text.hpp"
#include "ads/rewarded_ad_manager.hpp"
#include "ads/showads.hpp"
#include "audio/audio_manager.hpp"
#include "camera/camera_control.hpp"
#include "characters/ardo_character.hpp"
#include "characters/ground_check.hpp"
#include "characters/skeleton.hpp"
#include "characters/zibbo.hpp"
#include "camera/camera_controller.hpp"
#include "game/auto_player.hpp"
#include "game/game_manager.hpp"
#include "game/run_stats.hpp"
#include "platform/reflect/registry.hpp"
#include "terrain/background_block.hpp"
#include "terrain/default_block.hpp"
#include "terrain/default_terrain_generator.hpp"
#include "terrain/parallax.hpp"
#include "terrain/terrain_generation_settings.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_window.hpp"
#include "world/collectables/chest.hpp"
#include "world/collectables/coin.hpp"
#include "world/collectables/coin_rigidbody_2d.hpp"
#include "world/enemies/eye.hpp"
#include "world/enemies/mace.hpp"
#include "world/enemies/saw.hpp"
#include "world/enemies/spike.hpp"
#include "world/enemies/water.hpp"
#include "world/paths/path_definition.hpp"
#include "world/paths/path_follower.hpp"
#include "world/paths/path_point.hpp"
#include "world/paths/tether.hpp"

namespace Tolvane {

// Runs once for every engine that MakeEngine builds, not once per process, so the same pairs of
// class and name can reach the registry repeatedly.
void RegisterGameTypes() {
    auto& r = platform::TypeRegistry::Global();
    // The name is written by hand and not derived from the class, so renaming a class leaves its
    // registered name unchanged.
    r.Register<GameManager>("GameManager");
    r.Register<AudioManager>("AudioManager");
    r.Register<AutoPlayer>("AutoPlayer");
    r.Register<RunStats>("RunStats");
    // Names leave out the namespace, although the classes come from several. Two classes of the
    // same name in different namespaces would therefore need different strings here.
    r.Register<Characters::ArdoCharacter>("ArdoCharacter");
    r.Register<Characters::zibbo>("zibbo");
    r.Register<Utilities::GroundCheck>("GroundCheck");
    r.Register<Skeleton>("Skeleton");
    r.Register<Utilities::CameraController>("CameraController");
    r.Register<CameraControl>("CameraControl");
    r.Register<UI::UIManager>("UIManager");
    r.Register<UI::UIScreen>("UIScreen");
    r.Register<UI::UIWindow>("UIWindow");
    // Terrain: the pieces, their settings asset and the generator.
    r.Register<TerrainGeneration::DefaultBlock>("DefaultBlock");
    r.Register<TerrainGeneration::BackgroundBlock>("BackgroundBlock");
    // FindSettings in piece_run.cpp loads an asset by path and casts it to this type, and it
    // throws when the cast gives null.
    r.Register<TerrainGeneration::TerrainGenerationSettings>("TerrainGenerationSettings");
    r.Register<TerrainGeneration::DefaultTerrainGenerator>("DefaultTerrainGenerator");
    r.Register<TerrainGeneration::Parallax>("Parallax");
    // Pick-ups and watching eyes
    r.Register<Collectables::Coin>("Coin");
    r.Register<Collectables::CoinRigidbody2D>("CoinRigidbody2D");
    r.Register<Collectables::Chest>("Chest");
    r.Register<Enemies::Eye>("Eye");
    // Hazards and the paths that carry them.
    r.Register<Enemies::Saw>("Saw");
    r.Register<Enemies::Spike>("Spike");
    r.Register<Enemies::Water>("Water");
    r.Register<Enemies::Mace>("Mace");
    r.Register<Utilities::PathPoint>("PathPoint");
    r.Register<Utilities::PathDefinition>("PathDefinition");
    r.Register<Utilities::PathFollower>("PathFollower");
    r.Register<Utilities::Tether>("Tether");
    // Ads and store links: the remote ad switch.
    r.Register<ReadText>("ReadText");
    r.Register<AdsInitializer>("AdsInitializer");
    r.Register<InterstitialAdManager>("InterstitialAdManager");
    r.Register<RewardedAdManager>("RewardedAdManager");
    r.Register<AdsNetwork>("AdsNetwork");
    r.Register<showads>("showads");
    r.Register<RateUsManager>("RateUsManager");
}

}  // namespace Tolvane
