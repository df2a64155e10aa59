// What the advert components share: one ad unit chosen for the platform at creation, loading it,
// showing it and asking for the next one, and logging every failure the service reports.
#pragma once

#include <string>

#include "platform/advert/advertising_service.hpp"
#include "platform/core/component.hpp"

class AdUnitManager : public platform::Component,
                      public platform::AdsLoadListener,
                      public platform::AdsShowListener {
public:
    /// The unit in use: the iOS one on iOS, the Android one everywhere else.
    const std::string& AdUnitId() const { return _adUnitId; }

    /// Asks the service for an advert of `_adUnitId`.
    void LoadAd();
    /// Shows the advert, unless the remote switch forbids adverts, and asks for the next one at once,
    /// without waiting for the show to end.
    void ShowAd();

    void Awake() override;
    void Describe(platform::Fields& fields) override;

    void OnAdLoaded(const std::string& adUnit) override;
    void OnAdFailedToLoad(const std::string& adUnit, platform::AdsLoadError error, const std::string& message) override;
    void OnShowFailure(const std::string& adUnit, platform::AdsShowError error, const std::string& message) override;
    void OnShowStart(const std::string& adUnit) override;
    void OnShowClick(const std::string& adUnit) override;
    void OnShowComplete(const std::string& adUnit, platform::AdsShowCompletionState state) override;

protected:
    AdUnitManager(std::string androidAdUnitId, std::string iOsAdUnitId)
        : _androidAdUnitId(std::move(androidAdUnitId)), _iOsAdUnitId(std::move(iOsAdUnitId)) {}
    /// A show that was asked for and did not happen: switched off, or failed.
    virtual void ShowNotMade() {}

private:
    std::string _androidAdUnitId;
    std::string _iOsAdUnitId;
    std::string _adUnitId;
};
