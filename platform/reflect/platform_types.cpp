#include "platform/reflect/registry.hpp"

namespace platform {

void RegisterPlatformTypes() {
    auto& registry = TypeRegistry::Global();
    registry.RegisterOperations<GameObject>("GameObject", [](Fields& f) {
        f.Operation("SetActive", &GameObject::SetActive);
    });
}

}  // namespace platform
