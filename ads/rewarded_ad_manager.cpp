/*
 * Start registers this instance and requests the first video. When a show ends, the service calls
 * OnShowComplete, which passes the result on through two events.
 */
#include "ads/rewarded_ad_manager.hpp"

#include "platform/core/log.hpp"
#include "platform/reflect/fields.hpp"

RewardedAdManager* RewardedAdManager::rewardedManager = nullptr;

void RewardedAdManager::Start() {
    rewardedManager = this;
    LoadAd();
}

void RewardedAdManager::OnDestroy() {
    if (rewardedManager == this) rewardedManager = nullptr;
}

void RewardedAdManager::OnShowComplete(const std::string& adUnit, platform::AdsShowCompletionState state) {
    platform::Log("Rewarded Ad Unit " + adUnit + " ended: " + std::string(platform::NameOf(state)));
    // The completed event is raised before the closed one, so its handlers run while the offer is
    // still open. A skipped video raises only the closed event.
    if (state == platform::AdsShowCompletionState::Completed) m_OnVideoCompleted.Raise();
    m_OnVideoClosed.Raise();
}

void RewardedAdManager::Describe(platform::Fields& fields) {
    // The base call keeps the ad unit ids and the load and show operations registered beside the
    // two events.
    AdUnitManager::Describe(fields);
    fields.Field("m_OnVideoCompleted", m_OnVideoCompleted);
    fields.Field("m_OnVideoClosed", m_OnVideoClosed);
}
