// Where the sound library's own complaints go: ALSA prints its errors (no sound card, no "default"
// device) straight to standard error unless told otherwise, so they are sent to the debug log.
#pragma once

namespace platform {

/// Sends ALSA's error lines to the debug log from now on, each distinct one once, "ALSA: " in front.
/// Call before SDL opens its sound subsystem. Does nothing where ALSA is not installed (or not
/// Linux); safe to call again.
void RouteAlsaMessagesToLog();

}  // namespace platform
