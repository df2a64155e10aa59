// Opening links: which are refused, what the desktop's opener is given, and how its failures show.
#include "platform/app/url_opener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/core/log.hpp"
#include "support/opener_recorder.hpp"

namespace {

using platform::UrlOpener;

// Catches the log in memory for the length of each test. The sink is one setting for the whole
// process, so TearDown puts the earlier one back, which also happens after a failed assertion.
class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override { previousSink = platform::SetLogSink(log); }
    void TearDown() override { platform::SetLogSink(previousSink); }

    // The log's lines once `n` have arrived (a few seconds at most: an opener's exit is seen late).
    std::vector<std::string> Lines(std::size_t n) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Polls instead of sleeping a fixed time, so a line that comes early costs little. At the
        // deadline it returns what there is, and the caller's comparison fails with the real lines
        // rather than hanging.
        while (log->Lines().size() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return log->Lines();
    }

    std::shared_ptr<platform::MemoryLogSink> log = std::make_shared<platform::MemoryLogSink>();
    std::shared_ptr<platform::LogSink> previousSink;
};

TEST_F(UrlOpenerTest, AcceptsHttpsAndStoreLinksOnlyAndSendsStoreLinksToTheStoresWebSites) {
    struct Case {
        const char* url;
        const char* desktop;  // none: refused
    } cases[] = {
        {"https://example.com/page?a=1&b=2#top", "https://example.com/page?a=1&b=2#top"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"market://details?id=com.tolvane.ardorun", "https://play.google.com/store/apps/details?id=com.tolvane.ardorun"},
        {"market://dev?id=5700313618786177705", "https://play.google.com/store/apps/dev?id=5700313618786177705"},
        {"market://search?q=pub:Tolvane", "https://play.google.com/store/search?q=pub:Tolvane"},
        {"itms-apps://apps.apple.com/app/id1234567890", "https://apps.apple.com/app/id1234567890"},
        {"", nullptr},
        {"http://example.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"example.com", nullptr},
        {"-https://example.com", nullptr},
        {"https:/example.com", nullptr},
        {"https:///etc/passwd", nullptr},
        {"https://", nullptr},
        {"https://example.com/a b", nullptr},
        {"https://example.com/\n--help", nullptr},
        {"market://details?", nullptr},
        {"market://wishlist?id=1", nullptr},
        {"itms-apps://", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string why;
        const std::optional<std::string> desktop = UrlOpener::DesktopUrl(c.url, why);
        if (c.desktop) {
            // Compares the optional itself with the text, so a link wrongly refused fails here
            // without an empty optional being read.
            EXPECT_EQ(desktop, std::string(c.desktop));
        } else {
            EXPECT_EQ(desktop, std::nullopt);
            // Each refusal has to give a reason, because Open puts it in the log line.
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST_F(UrlOpenerTest, TheOpenerGetsTheLinkAsItsOneArgumentWithNoShellBetween) {
    test::OpenerRecorder opener;
    const std::string marker = opener.Folder() + "/ran";
    // Full of characters that a shell would act on: &, $( ), ;, backticks, | and >. The spaces are
    // written %20 because a link with a plain space is refused.
    const std::string url = "https://example.com/?a=1&b=$(touch%20" + marker + ");c=`touch%20" + marker + "`|d>e";
    EXPECT_TRUE(UrlOpener::Open(url));
    // A list of exactly one element: the link must arrive whole and unchanged, not split or with
    // options added.
    EXPECT_EQ(opener.NextStart(), std::vector<std::string>{url});
    EXPECT_TRUE(UrlOpener::Open("market://details?id=com.tolvane.ardorun"));
    // The opener is given the translated web address, not the market: link passed to Open.
    EXPECT_EQ(opener.NextStart(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.tolvane.ardorun"});
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(Lines(0).empty());
}

TEST_F(UrlOpenerTest, ARefusedLinkIsLoggedAndNeverReachesTheOpener) {
    test::OpenerRecorder opener;
    // A refusal shows twice: as false to the caller and as one log line with the link and the
    // reason.
    EXPECT_FALSE(UrlOpener::Open("file:///etc/passwd"));
    EXPECT_EQ(Lines(1), std::vector<std::string>{
                            "Not opening file:///etc/passwd: only https:, market: and itms-apps: links are opened"});
    EXPECT_TRUE(UrlOpener::Open("https://example.com"));  // the next start is this one, not the refused link
    EXPECT_EQ(opener.NextStart(), std::vector<std::string>{"https://example.com"});
}

TEST_F(UrlOpenerTest, AnOpenerThatCannotStartOrFailsIsLogged) {
    // The program is a setting shared by all callers, so the earlier value is kept and put back
    // below, before the recorder is made.
    const std::string previous = UrlOpener::SetProgram("/nonexistent/xdg-open");
    // A program that cannot be started is known at once, so Open itself returns false.
    EXPECT_FALSE(UrlOpener::Open("https://example.com"));
    EXPECT_EQ(Lines(1), std::vector<std::string>{"Could not open https://example.com: /nonexistent/xdg-open did not "
                                                 "start (No such file or directory)"});
    UrlOpener::SetProgram(previous);

    // Without this the line of the first failure would already satisfy Lines(1), and the wait for
    // the second would end too soon.
    log->Clear();
    test::OpenerRecorder failing(3);  // as xdg-open when no program handles the link
    // True although the opening fails: Open reports only that the program started. Its exit status
    // comes later and reaches the log alone, which is why Lines(1) has to wait for it.
    EXPECT_TRUE(UrlOpener::Open("https://example.com"));
    EXPECT_EQ(Lines(1),
              std::vector<std::string>{"Could not open https://example.com: " + failing.Program() + " exited with status 3"});
}

}  // namespace
