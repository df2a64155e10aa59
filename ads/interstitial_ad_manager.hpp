// Keeps one full-screen interstitial advert loaded and shows it when the game asks at the end of a
// run, loading the next one straight away. Every answer of the advertising service is only logged.
#pragma once

#include "ads/ad_unit_manager.hpp"

class InterstitialAdManager : public AdUnitManager {
public:
    /// The instance that started last.
    static InterstitialAdManager* adsManager;

    InterstitialAdManager() : AdUnitManager("Interstitial_iOS", "Interstitial_iOS") {}

    void Start() override;
    void OnDestroy() override;
};
