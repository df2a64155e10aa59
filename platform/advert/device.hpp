// What the game asks of the device it runs on for adverts and store links: its operating system and
// the operating system's own store-review prompt.
#pragma once

namespace platform {

/// Whether the game runs on iOS (a build for it), where the iOS identifiers and links apply.
bool RunningOnIos();

/// Asks the operating system for its in-app review prompt; false where it offers none (every
/// platform this engine builds for today).
bool RequestStoreReview();

}  // namespace platform
