#include "game/game_types.hpp"

#include "audio/audio_manager.hpp"
#include "camera/camera_control.hpp"
#include "camera/camera_controller.hpp"
#include "game/game_manager.hpp"
#include "platform/reflect/registry.hpp"
#include "ui/ui_manager.hpp"
#include "ui/ui_screen.hpp"
#include "ui/ui_window.hpp"

namespace Tolvane {

void RegisterGameTypes() {
    auto& r = platform::TypeRegistry::Global();
    r.Register<GameManager>("GameManager");
    r.Register<AudioManager>("AudioManager");
    r.Register<Utilities::CameraController>("CameraController");
    r.Register<CameraControl>("CameraControl");
    r.Register<UI::UIManager>("UIManager");
    r.Register<UI::UIScreen>("UIScreen");
    r.Register<UI::UIWindow>("UIWindow");
}

}  // namespace Tolvane
