/*
 * Logs a line unless the code runs on iOS and RequestStoreReview, called only there, returns true.
 */
#include "ads/ios_review_request.hpp"

#include "platform/advert/device.hpp"
#include "platform/core/log.hpp"

void IOSReviewRequest::RequestReview() {
    if (platform::RunningOnIos() && platform::RequestStoreReview()) return;
    platform::Log("Native iOS review request wasn't performed due to incompatible platform.");
}
