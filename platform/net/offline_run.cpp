/*
 * Downloads are allowed unless a current engine carries the marker service.
 */
#include "platform/net/offline_run.hpp"

namespace platform {

bool NetworkAllowed() {
    Engine* engine = Engine::Current();
    return !engine || engine->GetService<OfflineRun>() == nullptr;
}

}  // namespace platform
