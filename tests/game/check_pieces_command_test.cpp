// `ardo-run --check-pieces` on small fixture pieces: a gap a jump clears, flat ground, and a chasm
// wider than any jump.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "game/piece_search.hpp"
#include "support/game_engine.hpp"
#include "support/temp_dir.hpp"

namespace {

// Runs the command line tool as a child process and judges it by its exit status and the text it
// prints, then drives the search directly in this process. Check builds the command and collects
// its output, and Row picks the table line for one piece at one speed out of that text. The last
// test starts no child: it hands the presses a search found back to the runner and looks at how
// the run ends.
const std::string kRunnerScene = test::FixturesDir() + "/scenes/runner.scene.json";

struct Checked {
    int status = -1;
    std::string out;
};

Checked Check(const std::string& options) {
    // The options go in unquoted, so the shell splits them into words. stderr is folded into
    // stdout so that error lines are captured as well.
    const std::string command = std::string(ARDO_RUN_EXE) + " --check-pieces --scene " + kRunnerScene + " " + options + " 2>&1";
    Checked result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe.get())) result.out += buffer.data();
    // release gives up ownership first, or the deleter would close the same pipe a second time.
    // pclose also waits for the child to finish.
    const int status = pclose(pipe.release());
    // A child that did not exit by itself, such as one ended by a signal, gives -1, which no test
    // expects.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

/// The table's line for a piece at a speed ("templates/check/gap.json    5.0  yes  417 ms").
std::string Row(const std::string& out, const std::string& piece, const std::string& speed) {
    std::size_t at = 0;
    while ((at = out.find(piece, at)) != std::string::npos) {
        const std::string line = out.substr(at, out.find('\n', at) - at);
        // The spaces are part of the match: " 5.0  " is not found inside "15.0  ". A line for
        // another speed sends the search on past this name.
        if (line.find(" " + speed + "  ") != std::string::npos) return line;
        at += piece.size();
    }
    return {};
}

TEST(CheckPiecesCommand, PassablePiecesPassAtEverySpeedWithAWindow) {
    test::TempDir dir("check_pieces_passable");
    const Checked c = Check("--settings settings/check/passable.json --log " + dir / "log");
    EXPECT_EQ(c.status, 0) << c.out;
    for (const char* speed : {"5.0", "6.5", "8.0"}) {
        const std::string gap = Row(c.out, "templates/check/gap.json", speed);
        EXPECT_NE(gap.find("yes"), std::string::npos) << gap;
        EXPECT_NE(gap.find(" ms"), std::string::npos) << "a jump is needed and timed: " << gap;
        EXPECT_NE(Row(c.out, "templates/check/flat.json", speed).find("yes"), std::string::npos) << c.out;
    }
}

TEST(CheckPiecesCommand, AnImpassablePieceFailsTheCheckAndIsNamed) {
    test::TempDir dir("check_pieces_impassable");
    const Checked c = Check("--settings settings/check/impassable.json --speeds 5,8 --jobs 1 --log " + dir / "log");
    EXPECT_EQ(c.status, 1) << c.out;
    EXPECT_NE(Row(c.out, "templates/check/chasm.json", "5.0").find("NO"), std::string::npos) << c.out;
    EXPECT_NE(Row(c.out, "templates/check/chasm.json", "8.0").find("no jump gets past"), std::string::npos) << c.out;
    EXPECT_NE(Row(c.out, "templates/check/gap.json", "8.0").find("yes"), std::string::npos) << c.out;
    EXPECT_EQ(Row(c.out, "templates/check/gap.json", "6.5"), "") << "only the speeds asked for";
}

TEST(CheckPiecesCommand, RefusesBadOptionsAndBadContent) {
    struct Case {
        const char* options;
        int status;
    };
    // Options that cannot be used give 64 and content that cannot be loaded gives 65; the last
    // case names a piece where settings belong.
    for (const Case& c : {Case{"--speeds 5,x", 64}, Case{"--speeds 0", 64}, Case{"--jobs 0", 64}, Case{"--frames 3", 64},
                          Case{"--settings settings/check/none.json --log -", 65},
                          Case{"--settings templates/check/gap.json --log -", 65}}) {
        const Checked checked = Check(c.options);
        EXPECT_EQ(checked.status, c.status) << c.options << ": " << checked.out;
        EXPECT_EQ(std::count(checked.out.begin(), checked.out.end(), '\n'), 1) << "one line: " << checked.out;
    }
}

// The search's way over the gap is a real one: replayed, it passes; without its press the runner falls.
TEST(PieceSearch, FindsPressesThatPassWhenReplayed) {
    Tolvane::PieceRunner runner({kRunnerScene, "settings/check/passable.json"});
    const Tolvane::PieceRunSetup setup{{"templates/check/gap.json", "templates/check/flat.json"}, 6.5f, -1};
    Tolvane::PieceSearch search(runner);
    const Tolvane::PieceVerdict verdict = search.Search(setup);
    ASSERT_TRUE(verdict.passable);
    ASSERT_EQ(verdict.presses.size(), 1u);
    EXPECT_LT(verdict.presses[0], 6.0f) << "pressed before the gap";
    EXPECT_GT(verdict.tightestMs, 2 * Tolvane::PieceRunner::kFrameTime * 1000);
    EXPECT_EQ(runner.Run(setup, verdict.presses).end, Tolvane::PieceRunResult::End::Passed);
    // The control run: with no press the same setup ends in death, so the press is what carries
    // the runner over.
    EXPECT_EQ(runner.Run(setup, {}).end, Tolvane::PieceRunResult::End::Died);
}

}  // namespace
