// HTTPS text downloads against a local server: what arrives, what is refused, and that a poll never
// waits for the network.
#include "platform/net/web_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/log.hpp"
#include "support/https_server.hpp"

namespace {

using platform::WebText;
using platform::WebTextLimits;
using test::HttpsServer;

class WebTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // On failure the result is null and the reason is left in the string. GTEST_SKIP then
        // returns from SetUp, so neither the limits nor the log sink are set for a skipped test.
        server = HttpsServer::Shared(why);
        if (!server) GTEST_SKIP() << "no local HTTPS server: " << why;
        limits.caFile = server->CaFile();
        // Generous: a loaded machine may take a while over a handshake.
        limits.connectTimeout = 5;
        limits.timeout = 5;
        previousSink = platform::SetLogSink(log);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when no sink was swapped and this pointer is
        // still null.
        if (previousSink) platform::SetLogSink(previousSink);
    }

    // Polls as a frame loop would until the download ends; false if it outlives its time-out.
    static bool Finish(WebText& download) {
        // Ten seconds is twice the fixture's five-second transfer limit, so a download that keeps
        // to its own time-out ends before this deadline. The steady clock is immune to changes of
        // the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!download.Poll()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    HttpsServer* server = nullptr;
    WebTextLimits limits;
    std::shared_ptr<platform::MemoryLogSink> log = std::make_shared<platform::MemoryLogSink>();
    // Doubles as the mark that SetUp got as far as replacing the sink.
    std::shared_ptr<platform::LogSink> previousSink;
};

TEST_F(WebTextTest, BodiesArriveExactlyAsServedAndOnlyFailuresAreLoggedOnce) {
    // The cases straddle this limit: 1000 bytes must pass and 1001 must fail. Without a
    // Content-Length the size is only known as data arrives, so the unsized cases check the limit
    // during the transfer.
    limits.maxBytes = 1000;
    struct Case {
        const char* name;
        // No value makes the server answer 404, which differs from a present but empty body, a
        // successful download.
        std::optional<std::string> body;
        const char* prefix;  // "" or "/unsized" (no Content-Length)
        bool succeeds;
        const char* error;
    } cases[] = {
        {"false", "false", "", true, ""},
        {"with a line break", "false\n", "", true, ""},
        {"capitalised", "False", "", true, ""},
        {"empty", "", "", true, ""},
        {"exactly at the limit", std::string(1000, 'x'), "", true, ""},
        {"missing (404)", std::nullopt, "", false, "the server answered 404"},
        {"announced too long", std::string(1001, 'x'), "", false, "the body is longer than 1000 bytes"},
        {"unannounced at the limit", std::string(1000, 'x'), "/unsized", true, ""},
        {"unannounced too long", std::string(64 * 1024, 'x'), "/unsized", false, "the body is longer than 1000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the cases, so it is emptied to make the exact comparison below
        // cover this download alone.
        log->Clear();
        server->Serve("/switch.txt", c.body);
        const std::string url = HttpsServer::Url(server->TrustedPort(), std::string(c.prefix) + "/switch.txt");
        WebText download(url, limits);
        ASSERT_TRUE(Finish(download));
        EXPECT_TRUE(download.IsDone());
        EXPECT_EQ(download.Succeeded(), c.succeeds) << download.Error();
        // The body is dereferenced only for cases that succeed, so the 404 case without a value is
        // not touched. A failed download must give no text, even if part of a body that was too
        // long had already arrived.
        EXPECT_EQ(download.Text(), c.succeeds ? *c.body : "");
        EXPECT_EQ(download.Error(), c.error);
        if (c.succeeds)
            EXPECT_TRUE(log->Lines().empty());
        else
            EXPECT_EQ(log->Lines(), std::vector<std::string>{"Download of " + url + " failed: " + c.error});
        EXPECT_TRUE(download.Poll()) << "a finished download stays finished";
    }
}

TEST_F(WebTextTest, RefusesCertificatesItDoesNotTrustAndAddressesThatAreNotHttps) {
    server->Serve("/switch.txt", "false");
    struct Case {
        const char* name;
        std::string url;
        std::string caFile;
        const char* error;
    } cases[] = {
        {"a self-signed certificate", HttpsServer::Url(server->UntrustedPort(), "/switch.txt"), server->CaFile(),
         "certificate"},
        // Without the tests' CA only the system's certificates count, and they never signed ours.
        {"the system's certificates only", HttpsServer::Url(server->TrustedPort(), "/switch.txt"), "", "certificate"},
        {"plain http", "http://127.0.0.1:" + std::to_string(server->TrustedPort()) + "/switch.txt", server->CaFile(),
         "http"},
        {"a missing CA file", HttpsServer::Url(server->TrustedPort(), "/switch.txt"), "/nonexistent/ca.pem", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        // Set before the download is constructed, since the limits are handed over there. Each
        // case overwrites the value left by the one before.
        limits.caFile = c.caFile;
        WebText download(c.url, limits);
        ASSERT_TRUE(Finish(download));
        EXPECT_FALSE(download.Succeeded());
        EXPECT_EQ(download.Text(), "");
        // Only a fragment of the message is compared, because the full wording may come from the
        // TLS or transfer library.
        EXPECT_NE(download.Error().find(c.error), std::string::npos) << download.Error();
        EXPECT_EQ(log->Lines().size(), 1u);
    }
}

TEST_F(WebTextTest, ARefusedConnectionFails) {
    WebText download(HttpsServer::Url(server->RefusedPort(), "/switch.txt"), limits);
    ASSERT_TRUE(Finish(download));
    EXPECT_FALSE(download.Succeeded());
    // The wording is left open; only the presence of a reason and a single log line are required.
    EXPECT_FALSE(download.Error().empty());
    EXPECT_EQ(log->Lines().size(), 1u);
}

TEST_F(WebTextTest, AServerThatNeverAnswersNeitherBlocksAPollNorOutlivesTheTimeout) {
    // Shortened from five seconds so that the test ends quickly while Finish still has ample time
    // before its own deadline.
    limits.connectTimeout = 0.3;
    limits.timeout = 0.3;
    WebText download(HttpsServer::Url(server->SilentPort(), "/switch.txt"), limits);
    // A poll that waited for the network would only come back once the time-out had passed (the
    // transfer's clock starts at its first poll).
    EXPECT_FALSE(download.Poll());
    EXPECT_FALSE(download.IsDone());
    // Keeps polling the same download, which must now end by its own time-out rather than by the
    // deadline in Finish.
    ASSERT_TRUE(Finish(download));
    EXPECT_FALSE(download.Succeeded());
    EXPECT_NE(download.Error().find("timed out"), std::string::npos) << download.Error();
}

TEST_F(WebTextTest, DestroyingADownloadCancelsItQuietly) {
    auto download = std::make_unique<WebText>(HttpsServer::Url(server->SilentPort(), "/switch.txt"), limits);
    // The transfer starts with its first poll, so these polls make sure that the reset below
    // destroys one under way rather than one never begun.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(download->Poll());
    download.reset();
    // A cancelled download is not a failed one, so no failure line may appear.
    EXPECT_TRUE(log->Lines().empty());
}

}  // namespace
