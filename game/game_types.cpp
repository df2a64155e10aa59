#include "game/game_types.hpp"

#include "ads/read_text.hpp"
#include "audio/audio_manager.hpp"
#include "camera/camera_control.hpp"
#include "characters/ardo_character.hpp"
#include "characters/ground_check.hpp"
#include "characters/skeleton.hpp"
#include "characters/zibbo.hpp"
#include "camera/camera_controller.hpp"
#include "game/auto_player.hpp"
#include "game/game_manager.hpp"
#include "platform/reflect/registry.hpp"
#include "terrain/background_block.hpp"
#include "terrain/default_block.hpp"
#include "terrain/default_terrain_generator.hpp"
#include "terrain/terrain_generation_settings.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_window.hpp"

namespace Tolvane {

void RegisterGameTypes() {
    auto& r = platform::TypeRegistry::Global();
    r.Register<GameManager>("GameManager");
    r.Register<AudioManager>("AudioManager");
    r.Register<AutoPlayer>("AutoPlayer");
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
    r.Register<TerrainGeneration::TerrainGenerationSettings>("TerrainGenerationSettings");
    r.Register<TerrainGeneration::DefaultTerrainGenerator>("DefaultTerrainGenerator");
    // Ads and store links: the remote ad switch.
    r.Register<ReadText>("ReadText");
}

}  // namespace Tolvane
