// Keeps one rewarded video loaded and shows it when the player asks for a second chance by video;
// how the video ended goes to the scene's wiring (the game controller's rewarded-video operations).
#pragma once

#include "ads/ad_unit_manager.hpp"
#include "platform/reflect/wired_event.hpp"

class RewardedAdManager : public AdUnitManager {
public:
    /// The instance that started last.
    static RewardedAdManager* rewardedManager;

    RewardedAdManager() : AdUnitManager("Rewarded_Android", "Rewarded_iOS") {}

    void Start() override;
    void OnDestroy() override;
    void Describe(platform::Fields& fields) override;
    /// Watched to the end: `m_OnVideoCompleted`; then, however it ended, `m_OnVideoClosed`.
    void OnShowComplete(const std::string& adUnit, platform::AdsShowCompletionState state) override;

protected:
    /// No video (switched off, or the show failed) closes as one does, so the offer goes away.
    void ShowNotMade() override { m_OnVideoClosed.Raise(); }

private:
    platform::WiredEvent<> m_OnVideoCompleted;
    platform::WiredEvent<> m_OnVideoClosed;
};
