// A run that keeps off the network (a headless run, so that it plays the same every time): the
// game asks before it starts a download.
#pragma once

#include "platform/core/engine.hpp"

namespace platform {

/// Added to an engine, it marks the run as offline for as long as the engine lives.
class OfflineRun : public Service {};

/// False while the running engine carries an `OfflineRun`.
bool NetworkAllowed();

}  // namespace platform
