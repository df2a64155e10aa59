// The script's lines that drive input (buttons, axes, touches, keys), checked against the bindings.
#pragma once

namespace platform {

/// Makes "press", "release", "axis", "touch" and "key" kinds of script line.
void RegisterInputScriptCommands();

}  // namespace platform
