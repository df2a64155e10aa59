/*
 * Registers two types itself and calls the other modules' registration functions in turn. RunScene
 * calls it before the game's own types are registered and before the loader is made, since reading
 * a scene needs its types known.
 */
#include "platform/app/platform_types.hpp"

#include "platform/anim/animation_service.hpp"
#include "platform/app/input_script.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/input/input.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/render/render_service.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/reflect/wired_toggle.hpp"
#include "platform/ui/ui_types.hpp"

namespace platform {

void RegisterPlatformTypes() {
    auto& registry = TypeRegistry::Global();
    // GameObject gets one operation here, SetActive, and is not passed to Register as WiredToggle
    // is.
    registry.RegisterOperations<GameObject>("GameObject", [](Fields& f) {
        f.Operation("SetActive", &GameObject::SetActive);
    });
    registry.Register<WiredToggle>("WiredToggle");
    RegisterAudioTypes();
    RegisterInputTypes();
    RegisterInputScriptCommands();
    RegisterParticleTypes();
    RegisterPhysicsTypes();
    RegisterAnimationTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
}

}  // namespace platform
