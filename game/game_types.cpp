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
#include "ui/jump_controller.hpp"
#include "ui/pause_on_focus_loss.hpp"
#include "ui/ui_button.hpp"
#include "ui/ui_coin_button.hpp"
#include "ui/ui_coin_image.hpp"
#include "ui/ui_coin_text.hpp"
#include "ui/ui_end_game_coin_image.hpp"
#include "ui/ui_end_game_coin_text.hpp"
#include "ui/ui_end_game_score_text.hpp"
#include "ui/ui_end_screen_opener.hpp"
#include "ui/ui_high_score_text.hpp"
#include "ui/ui_image_random.hpp"
#include "ui/ui_last_score_text.hpp"
#include "ui/ui_link.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_new_best_image.hpp"
#include "ui/ui_rewarded_video_button.hpp"
#include "ui/ui_score_text.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_screen_key.hpp"
#include "ui/ui_second_chance_panel.hpp"
#include "ui/ui_share_buttons.hpp"
#include "ui/ui_sound_button.hpp"
#include "ui/ui_text.hpp"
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

void RegisterGameTypes() {
    auto& r = platform::TypeRegistry::Global();
    r.Register<GameManager>("GameManager");
    r.Register<AudioManager>("AudioManager");
    r.Register<AutoPlayer>("AutoPlayer");
    r.Register<RunStats>("RunStats");
    r.Register<Characters::ArdoCharacter>("ArdoCharacter");
    r.Register<Characters::zibbo>("zibbo");
    r.Register<Utilities::GroundCheck>("GroundCheck");
    r.Register<Skeleton>("Skeleton");
    r.Register<Utilities::CameraController>("CameraController");
    r.Register<CameraControl>("CameraControl");
    r.Register<UI::UIManager>("UIManager");
    r.Register<UI::UIScreen>("UIScreen");
    r.Register<UI::UIWindow>("UIWindow");
    r.Register<UI::UIButton>("UIButton");
    r.Register<UI::UISoundButton>("UISoundButton");
    r.Register<UI::UIShareButtons>("UIShareButtons");
    r.Register<UI::JumpController>("JumpController");
    r.Register<UI::PauseOnFocusLoss>("PauseOnFocusLoss");
    r.Register<UI::UIScreenKey>("UIScreenKey");
    r.Register<UI::UIEndScreenOpener>("UIEndScreenOpener");
    r.Register<UI::UILink>("UILink");
    // The score and coin displays, and the end screen's second-chance controls.
    r.Register<UI::UIText>("UIText");
    r.Register<UI::UIScoreText>("UIScoreText");
    r.Register<UI::UIHighScoreText>("UIHighScoreText");
    r.Register<UI::UILastScoreText>("UILastScoreText");
    r.Register<UI::UIEndGameScoreText>("UIEndGameScoreText");
    r.Register<UI::UICoinText>("UICoinText");
    r.Register<UI::UIEndGameCoinText>("UIEndGameCoinText");
    r.Register<UI::UICoinImage>("UICoinImage");
    r.Register<UI::UIEndGameCoinImage>("UIEndGameCoinImage");
    r.Register<UI::UIImageRandom>("UIImageRandom");
    r.Register<UI::UICoinButton>("UICoinButton");
    r.Register<UI::UIRewardedVideoButton>("UIRewardedVideoButton");
    r.Register<UI::UISecondChancePanel>("UISecondChancePanel");
    r.Register<UI::UINewBestImage>("UINewBestImage");
    // Terrain: the pieces, their settings asset and the generator.
    r.Register<TerrainGeneration::DefaultBlock>("DefaultBlock");
    r.Register<TerrainGeneration::BackgroundBlock>("BackgroundBlock");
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
