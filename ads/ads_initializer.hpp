// Starts the advertising service when the scene is created, with the game's identifier for the
// platform it runs on; the outcome is only logged.
#pragma once

#include <string>

#include "platform/advert/advertising_service.hpp"
#include "platform/core/component.hpp"

class AdsInitializer : public platform::Component, public platform::AdsInitializationListener {
public:
    /// Chooses the identifier for this platform and starts the service (run at creation).
    void InitializeAds();
    const std::string& GameId() const { return _gameId; }

    void Awake() override;
    void Describe(platform::Fields& fields) override;

    void OnInitializationComplete() override;
    void OnInitializationFailed(platform::AdsInitializationError error, const std::string& message) override;

private:
    std::string _androidGameId;
    std::string _iOsGameId;
    bool _testMode = true;
    bool _enablePerPlacementMode = true;
    std::string _gameId;
};
