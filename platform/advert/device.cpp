#include "platform/advert/device.hpp"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace platform {

bool RunningOnIos() {
#if defined(__APPLE__) && TARGET_OS_IOS
    return true;
#else
    return false;
#endif
}

// No build of the engine links an operating system's review service yet; an iOS build would ask
// StoreKit here.
bool RequestStoreReview() { return false; }

}  // namespace platform
