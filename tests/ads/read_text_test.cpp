// The remote ad switch in a one-object scene, downloading from a local HTTPS server.
#include "ads/read_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "game/game_types.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"
#include "platform/net/offline_run.hpp"
#include "support/https_server.hpp"
#include "support/log_capture.hpp"
#include "support/opener_recorder.hpp"
#include "support/set_fields.hpp"

namespace {

using test::HttpsServer;
using Port = int (HttpsServer::*)() const;

// This line and the next must match the component's log text exactly; one of the two is logged
// each frame, according to the switch.
constexpr const char* kAllowed = "Ads Work After Checking";
constexpr const char* kForbidden = "Ads Not Work After Checking";

// One launch of the game: a scene holding a ReadText, its log, the switch as at launch.
struct Launch {
    // The fields are set after `AddComponent` but before any frame runs. The switch is static, so
    // it is reset here; otherwise a previous launch's result would carry over into this one.
    explicit Launch(const platform::Json& fields) {
        ReadText::ShowAdsTest = false;
        readText = engine.GetScene().CreateObject("Switch")->AddComponent<ReadText>();
        test::SetFields(*readText, fields);
    }
    ~Launch() { engine.Shutdown(); }

    // Tests compare `frames` with the number of logged lines, so frames have to be run through
    // here and not directly on the engine.
    void Frame() {
        engine.RunFrame();
        ++frames;
    }
    // Runs frames, as the game would, until `done` holds (past the downloads' time-outs, it never
    // will); then one more, so that the every-frame check has seen the outcome.
    bool FramesUntil(const std::function<bool()>& done) {
        // Measured in real time: the engine's clock advances a fixed 1/60 s a frame however long
        // the download really takes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            // Gives up with false, so that the caller's `ASSERT_TRUE` ends the test instead of
            // looping forever.
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
            // Leaves the download some real time between frames; without the pause the loop would
            // run through a great many frames, each adding a log line.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Frame();
        return true;
    }
    std::vector<std::string> Lines() const { return log.Lines(); }
    std::size_t Count(const std::function<bool(const std::string&)>& match) const {
        std::size_t n = 0;
        // A match adds 1 and a miss adds 0, through the conversion from bool.
        for (const std::string& line : Lines()) n += match(line);
        return n;
    }
    // A string literal picks this overload, because it can't be called and so doesn't convert to
    // `std::function`; a lambda picks the other one.
    std::size_t Count(const std::string& line) const {
        return Count([&](const std::string& l) { return l == line; });
    }
    std::size_t FailureLines() const {
        // `rfind` with position 0 can match only at index 0, which makes this a "starts with"
        // test.
        return Count([](const std::string& l) { return l.rfind("Download of ", 0) == 0; });
    }

    // Declared before the engine so that it outlives it.
    test::LogCapture log;
    platform::Engine engine{platform::Clock::Fixed(1.0 / 60)};
    ReadText* readText = nullptr;
    int frames = 0;
};

class ReadTextTest : public ::testing::Test {
protected:
    void SetUp() override { Tolvane::RegisterGameTypes(); }

    // The switch's settings for the local server on `port`, with a small cap. The time-out is short
    // only where a time-out is the point: a loaded machine may take a while over a handshake.
    platform::Json Settings(Port port, double timeout = 5) {
        return {{"TextFile", "authored"},
                {"m_Host", "127.0.0.1:" + std::to_string((server->*port)())},
                {"m_CaFile", server->CaFile()},
                {"m_ConnectTimeout", timeout},
                {"m_Timeout", timeout},
                {"m_MaxBytes", 64}};
    }
    bool StartServer() {
        // When no server can be had, `why` supplies the reason shown in the skip message.
        server = HttpsServer::Shared(why);
        return server != nullptr;
    }

    HttpsServer* server = nullptr;
    std::string why;
};

// The comparison is exact: "false" with a line break, a capital or a leading space still allows
// adverts, and so does an empty file.
TEST_F(ReadTextTest, OnlyAFileOfExactlyFalseForbidsAdverts) {
    if (!StartServer()) GTEST_SKIP() << "no local HTTPS server: " << why;
    struct Case {
        const char* name;
        std::string body;
        bool allowed;
    } cases[] = {
        {"false", "false", false},
        {"false and a line break", "false\n", true},
        {"False", "False", true},
        {"empty", "", true},
        {"true", "true", true},
        {"a space before false", " false", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The body has to be in place before the launch, because the first frame starts the
        // download.
        server->Serve(ReadText::FILE_PATH, c.body);
        Launch launch(Settings(&HttpsServer::TrustedPort));
        EXPECT_FALSE(ReadText::ShowAdsTest) << "false until the first frame";
        launch.Frame();
        // The text is still "authored" at this point, which is not "false", so the first frame
        // turns the switch on.
        EXPECT_TRUE(ReadText::ShowAdsTest) << "allowed while the download runs";
        EXPECT_EQ(launch.readText->Url(), HttpsServer::Url(server->TrustedPort(), "/quendix/Brimlet.txt"));
        // Any change from "authored" marks the end of the download, which works for the empty body
        // too.
        ASSERT_TRUE(launch.FramesUntil([&] { return launch.readText->TextFile != "authored"; }));
        EXPECT_EQ(launch.readText->TextFile, c.body) << "kept whole, unchanged";
        EXPECT_EQ(ReadText::ShowAdsTest, c.allowed);
        EXPECT_EQ(launch.Lines().back(), c.allowed ? kAllowed : kForbidden);
        // The sum covers both lines because the switch may change partway: in the "false" case the
        // early frames log the allowed line and the later ones the forbidden line.
        EXPECT_EQ(launch.Count(kAllowed) + launch.Count(kForbidden), static_cast<std::size_t>(launch.frames))
            << "one line a frame";
        EXPECT_EQ(launch.FailureLines(), 0u);
    }
}

// Where a failing port is used, the body is "false", so a download accepted by mistake would turn
// adverts off and be noticed. The too-long body has 65 bytes against a cap of 64, one byte over.
TEST_F(ReadTextTest, AFailedDownloadKeepsTheTextAndAdvertsStayAllowed) {
    if (!StartServer()) GTEST_SKIP() << "no local HTTPS server: " << why;
    struct Case {
        const char* name;
        std::optional<std::string> body;
        Port port;
        double timeout = 5;
    } cases[] = {
        {"404", std::nullopt, &HttpsServer::TrustedPort},
        {"refused", "false", &HttpsServer::RefusedPort},
        {"never answers", "false", &HttpsServer::SilentPort, 0.3},
        {"too long", std::string(65, 'x'), &HttpsServer::TrustedPort},
        {"untrusted certificate", "false", &HttpsServer::UntrustedPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->Serve(ReadText::FILE_PATH, c.body);
        Launch launch(Settings(c.port, c.timeout));
        // Waits for the failure line, since the text itself never changes in these cases.
        ASSERT_TRUE(launch.FramesUntil([&] { return launch.FailureLines() > 0; }));
        // The extra frames would bring out a retry or a failure line that repeats.
        for (int i = 0; i < 5; ++i) launch.Frame();
        EXPECT_EQ(launch.readText->TextFile, "authored");
        EXPECT_TRUE(ReadText::ShowAdsTest);
        EXPECT_EQ(launch.FailureLines(), 1u) << "one line, however long the game runs";
        EXPECT_EQ(launch.Count(kAllowed), static_cast<std::size_t>(launch.frames)) << "every frame";
    }
}

// A failed download leaves `TextFile` as authored, and the check made each frame reads that text,
// so an authored "false" keeps adverts off with no file fetched.
TEST_F(ReadTextTest, AnAuthoredFalseStaysInForceWhenTheDownloadFails) {
    if (!StartServer()) GTEST_SKIP() << "no local HTTPS server: " << why;
    platform::Json settings = Settings(&HttpsServer::RefusedPort);
    settings["TextFile"] = "false";
    Launch launch(settings);
    ASSERT_TRUE(launch.FramesUntil([&] { return launch.FailureLines() > 0; }));
    EXPECT_FALSE(ReadText::ShowAdsTest);
    EXPECT_EQ(launch.Lines().back(), kForbidden);
}

// The hosts are empty, carry a path and query, carry a user part, or contain a space. Each must be
// refused before a request is made, leaving an empty `Url()`, so no local server is needed.
TEST_F(ReadTextTest, AHostThatIsNotAHostNameIsNotDownloaded) {
    for (const char* host : {"", "evil.example/other?", "user@ardo-run.example", "ardo run.example"}) {
        SCOPED_TRACE(host);
        Launch launch(platform::Json{{"m_Host", host}});
        launch.Frame();
        EXPECT_EQ(launch.readText->Url(), "");
        EXPECT_EQ(launch.Lines().front(),
                  "ReadText: \"" + std::string(host) + "\" is not a host name; the ad switch is not downloaded");
        EXPECT_TRUE(ReadText::ShowAdsTest);
    }
}

TEST_F(ReadTextTest, AnOfflineRunDownloadsNothingAndAdvertsStayAllowed) {
    Launch launch(platform::Json{{"m_Host", "127.0.0.1:1"}});
    // Added before the first frame, in time for the component's start. The host itself is well
    // formed, so the refusal comes from the offline service and not from the host check.
    launch.engine.AddService(std::make_unique<platform::OfflineRun>());
    launch.Frame();
    EXPECT_EQ(launch.readText->Url(), "");
    EXPECT_EQ(launch.Lines().front(), "ReadText: this run is offline; the ad switch is not downloaded");
    EXPECT_TRUE(ReadText::ShowAdsTest);
}

TEST_F(ReadTextTest, EachStartAsksForTheReviewPromptOnce) {
    // The empty host keeps the network out of this test.
    Launch launch(platform::Json{{"m_Host", ""}});
    for (int i = 0; i < 5; ++i) launch.Frame();
    // One line over five frames: the prompt is asked for at start, not by the per-frame check.
    EXPECT_EQ(launch.Count("Native iOS review request wasn't performed due to incompatible platform."), 1u);
}

TEST_F(ReadTextTest, DestroyingTheSwitchCancelsItsDownloadQuietly) {
    if (!StartServer()) GTEST_SKIP() << "no local HTTPS server: " << why;
    // A port that never answers and a 30 s time-out keep the download pending for the whole test,
    // so it can't end by itself before the object is destroyed.
    platform::Json settings = Settings(&HttpsServer::SilentPort, 30);
    Launch launch(settings);
    launch.Frame();
    launch.engine.GetScene().Destroy(&launch.readText->gameObject());
    // Gives a cancelled download the chance to report; a failure line here would mean that
    // cancelling is treated as an error.
    for (int i = 0; i < 3; ++i) launch.Frame();
    EXPECT_EQ(launch.FailureLines(), 0u);
}

// The developer page reaches the opener unchanged, while the game page, authored with the store
// app's own scheme, arrives as https. Each start is read right after its call, so the two can't be
// confused.
TEST_F(ReadTextTest, StoreLinksOpenTheirAuthoredPages) {
    test::OpenerRecorder opener;
    Launch launch(platform::Json{{"m_Host", ""},
                   {"m_DeveloperPageUrl", "https://apps.apple.com/developer/id1"},
                   {"m_GamePageUrl", "itms-apps://apps.apple.com/app/id2"}});
    launch.readText->MoreApps();
    EXPECT_EQ(opener.NextStart(), (std::vector<std::string>{"https://apps.apple.com/developer/id1"}));
    launch.readText->RateUs();
    EXPECT_EQ(opener.NextStart(), (std::vector<std::string>{"https://apps.apple.com/app/id2"}));
}

}  // namespace
