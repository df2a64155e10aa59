/*
 * Fills the global registry: GameObject gets operations only, with no factory or fields, Camera is
 * registered whole, and the audio, input and particle functions are called to do their own part.
 */
#include "platform/audio/audio_source.hpp"
#include "platform/input/input.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/reflect/registry.hpp"
#include "platform/render/camera.hpp"

namespace platform {

void RegisterPlatformTypes() {
    auto& registry = TypeRegistry::Global();
    registry.RegisterOperations<GameObject>("GameObject", [](Fields& f) {
        f.Operation("SetActive", &GameObject::SetActive);
    });
    registry.Register<Camera>("Camera");
    RegisterAudioTypes();
    RegisterInputTypes();
    RegisterParticleTypes();
}

}  // namespace platform
