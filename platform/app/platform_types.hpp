// The registration of the engine's own types: it names every service, so it lives at the top layer.
#pragma once

namespace platform {

/// Registers GameObject's operations, every service's components and scene sections, and the
/// script's input lines.
void RegisterPlatformTypes();

}  // namespace platform
