// The remote ad switch: a one-word text downloaded at start that allows or forbids adverts; and the
// links to the game's and the publisher's pages on the iOS app store.
#pragma once

#include <string>

#include "platform/core/component.hpp"

class ReadText : public platform::Component {
public:
    /// The text of the switch file: authored, then what a successful download brought, unchanged.
    std::string TextFile;
    /// Adverts allowed. False until the first frame, then rewritten every frame from `TextFile`.
    static bool ShowAdsTest;

    /// Where the switch file lives: "host" or "host:port"; the path is fixed.
    const std::string& Host() const { return m_Host; }
    /// The publisher's page and the game's page on the iOS app store.
    const std::string& DeveloperPageUrl() const { return m_DeveloperPageUrl; }
    const std::string& GamePageUrl() const { return m_GamePageUrl; }
    /// The download's bounds (seconds, bytes) and the certificates it trusts (empty: the system's).
    float ConnectTimeout() const { return m_ConnectTimeout; }
    float Timeout() const { return m_Timeout; }
    int MaxBytes() const { return m_MaxBytes; }
    const std::string& CaFile() const { return m_CaFile; }
    /// The address of the current or last download; empty before the first.
    const std::string& Url() const { return url; }

    /// Only a text that is exactly "false" forbids adverts; logs the outcome (every frame).
    void CheckingAds();
    void MoreApps();
    void RateUs();

    void Start() override;
    void Update() override;
    void Describe(platform::Fields& fields) override;

    static constexpr const char* FILE_PATH = "/quendix/Brimlet.txt";

private:
    platform::Routine GetTextFromWWW();

    std::string url;
    std::string m_Host = "ardo-run.example";
    std::string m_DeveloperPageUrl;
    std::string m_GamePageUrl;
    float m_ConnectTimeout = 10;
    float m_Timeout = 30;
    int m_MaxBytes = 1024;
    std::string m_CaFile;
};
