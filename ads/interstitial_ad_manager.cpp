/*
 * Start makes this instance current and requests its first advert, using the unit id the base
 * class chose in Awake.
 */
#include "ads/interstitial_ad_manager.hpp"

InterstitialAdManager* InterstitialAdManager::adsManager = nullptr;

void InterstitialAdManager::Start() {
    adsManager = this;
    LoadAd();
}

void InterstitialAdManager::OnDestroy() {
    if (adsManager == this) adsManager = nullptr;
}
