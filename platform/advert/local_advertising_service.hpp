// The advertising service of desktop and headless runs: no network and no real adverts. It answers
// like a real service, one frame later, and shows its adverts as pages of the game's own interface;
// it can be set to fail as an unreachable service would.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/advert/advertising_service.hpp"
#include "platform/advert/test_advert_page.hpp"

namespace platform {

class LocalAdvertisingService : public AdvertisingService {
public:
    enum class Outcome {
        Deliver,      // loads succeed and shows open the test pages
        FailLoading,  // unreachable: the start-up and every load fail
        FailShowing,  // loads succeed, every show fails
    };
    struct Settings {
        Outcome outcome = Outcome::Deliver;
        /// Real seconds before a test interstitial can be closed, and a test rewarded video's length.
        double interstitialLength = 5;
        double rewardedLength = 10;
        /// The ad units that are rewarded videos; any other unit is an interstitial.
        std::vector<std::string> rewardedUnits = {"Rewarded_Android", "Rewarded_iOS"};
    };

    explicit LocalAdvertisingService(Settings settings) : m_settings(std::move(settings)) {}

    void Initialize(const std::string& gameId, bool testMode, bool perPlacementLoading,
                    AdsListener<AdsInitializationListener> listener) override;
    void Load(const std::string& adUnit, AdsListener<AdsLoadListener> listener) override;
    void Show(const std::string& adUnit, AdsListener<AdsShowListener> listener) override;

    /// Delivers the answers owed since the last frame.
    void BeginFrame() override;
    void Shutdown() override;

    const Settings& GetSettings() const { return m_settings; }
    bool IsReady(const std::string& adUnit) const { return m_ready.contains(adUnit); }
    /// The page of the advert on screen, or none.
    TestAdvertPage* Showing() const { return m_page.Get(); }

private:
    void Later(std::function<void()> answer) { m_pending.push_back(std::move(answer)); }

    Settings m_settings;
    std::set<std::string> m_ready;
    std::vector<std::function<void()>> m_pending;
    std::vector<std::function<void()>> m_delivering;
    Ref<TestAdvertPage> m_page;
};

}  // namespace platform
