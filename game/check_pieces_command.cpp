/*
 * Turns the command line into a batch of jump-timing searches and a printed table. The searches
 * run in two rounds: each piece alone at each speed, then each ordered pair of pieces that both
 * passed alone, because a pair's search is given the presses and the tightest window found in the
 * first round. Both rounds go through forked child processes, which send verdicts back as lines of
 * text over pipes; the parent stores them in the same Task objects it handed out. The table is
 * then built from those tasks, one row per speed and piece, and its outcome sets the exit status.
 */
#include "game/check_pieces_command.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "game/piece_search.hpp"
#include "platform/core/log.hpp"
#include "platform/reflect/loader.hpp"

namespace Tolvane {
namespace {

struct Options {
    PieceWorld world;
    // These speeds apply until --speeds is given, which replaces the whole list rather than adding
    // to it.
    std::vector<float> speeds{5.0f, 6.5f, 8.0f};
    int jobs = 2;
    // Empty picks the default log sink, "-" picks stderr, and other text is the path of a log
    // file.
    std::string logDest;
};

/// One arrangement to prove: a piece at a speed, alone (follower -1) or followed by another.
struct Task {
    // An index into the list of middle pieces, as is `follower` when it is not -1.
    int piece = 0;
    int follower = -1;
    float speed = 0;
    // Filled in by the parent from a worker's pipe; what a child process writes to its own copy is
    // lost.
    PieceVerdict verdict;
};

// Returns the text of the first problem, or none when all arguments were taken. Reading starts at
// 1 because the caller has checked that args[0] is --check-pieces. Each option takes its value
// with ++i, so the loop does not read that value as an option.
std::optional<std::string> Parse(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A known option in last place has no value, so it matches no branch and ends in the final
        // else, whose message then closes with "here".
        const bool hasValue = i + 1 < args.size();
        if (a == "--scene" && hasValue) {
            options.world.scenePath = args[++i];
        } else if (a == "--settings" && hasValue) {
            options.world.settingsPath = args[++i];
        } else if (a == "--log" && hasValue) {
            options.logDest = args[++i];
        } else if (a == "--jobs" && hasValue) {
            try {
                options.jobs = std::stoi(args[++i]);
            } catch (...) {
                // std::stoi throws on text without a number or beyond int; 0 lies outside the
                // accepted range, so these cases share the message below.
                options.jobs = 0;
            }
            if (options.jobs < 1 || options.jobs > 64) return "--jobs needs a count from 1 to 64";
        } else if (a == "--speeds" && hasValue) {
            options.speeds.clear();
            std::istringstream list(args[++i]);
            // "5,,8" gives an empty item, which is refused below, while an empty list gives no
            // items and is caught after the loop.
            for (std::string item; std::getline(list, item, ',');) {
                char* end = nullptr;
                const float speed = std::strtof(item.c_str(), &end);
                // A non-zero *end means text was left after the number, as in "5x". The isfinite
                // test is needed for "nan", which strtof accepts and which would slip past both
                // range comparisons.
                if (item.empty() || *end || !std::isfinite(speed) || speed <= 0 || speed > 100)
                    return "--speeds needs speeds above 0 and up to 100, separated by commas";
                options.speeds.push_back(speed);
            }
            if (options.speeds.empty()) return "--speeds needs at least one speed";
        } else {
            return "--check-pieces does not take '" + a + "'" + (hasValue ? "" : " here");
        }
    }
    return std::nullopt;
}

// Writes passable, tightest window, stuck position, press count and then the presses, in the order
// Decode reads them. A passable verdict with a 120 ms window, stuckX 0 and presses 1.5 and 3
// becomes "1 120 0 2 1.5 3". Nine significant digits are enough for a float to come back
// unchanged.
std::string Encode(const PieceVerdict& v) {
    std::ostringstream line;
    line << std::setprecision(9) << v.passable << ' ' << v.tightestMs << ' ' << v.stuckX << ' ' << v.presses.size();
    for (float p : v.presses) line << ' ' << p;
    return line.str();
}

PieceVerdict Decode(const std::string& text) {
    std::istringstream line(text);
    PieceVerdict v;
    std::size_t n = 0;
    // Read as text first because stream extraction does not accept "inf"; it would fail and leave
    // the fields after it unread.
    std::string tightest;
    line >> v.passable >> tightest >> v.stuckX >> n;
    v.tightestMs = tightest == "inf" ? std::numeric_limits<float>::infinity() : std::stof(tightest);
    v.presses.resize(n);
    for (float& p : v.presses) line >> p;
    return v;
}

/// The presses of a piece alone, then those of the follower moved along by the first piece's width.
std::vector<float> Joined(const Task& first, const Task& second, float width) {
    // With first presses {2}, follower presses {1, 4} and width 10, the result is {2, 11, 14}.
    std::vector<float> presses = first.verdict.presses;
    for (float p : second.verdict.presses) presses.push_back(p + width);
    return presses;
}

/// Runs `work` on each of `tasks` in `jobs` child processes (the engine's state is one per process)
/// and gathers the verdicts back through pipes.
template <class Work>
void RunInParallel(std::vector<Task*>& tasks, int jobs, Work work) {
    struct Worker {
        pid_t pid = -1;
        FILE* results = nullptr;
    };
    std::vector<Worker> workers;
    for (int j = 0; j < jobs; ++j) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for a worker");
        // Text still held in stdio buffers would be copied into the child by fork and could then
        // be written twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("cannot start a worker process");
        // The child must not leave this block except through _exit, or it would carry on as a
        // second copy of the parent.
        if (pid == 0) {
            close(fds[0]);
            FILE* out = fdopen(fds[1], "w");
            int status = 0;
            try {
                // Tasks are dealt out in strides: with 3 jobs, worker 1 takes tasks 1, 4, 7 and so
                // on. A worker whose number is past the last task writes nothing and exits with 0.
                for (std::size_t i = static_cast<std::size_t>(j); i < tasks.size(); i += static_cast<std::size_t>(jobs))
                    std::fprintf(out, "%zu %s\n", i, Encode(work(*tasks[i])).c_str());
            } catch (const std::exception& e) {
                std::fprintf(out, "error %s\n", e.what());
                status = 1;
            }
            // _exit does not flush stdio, so closing here is what pushes the last buffered lines
            // into the pipe.
            std::fclose(out);
            platform::FlushLog();
            // Skips exit handlers and static destructors, which the child merely inherited from
            // the parent.
            _exit(status);
        }
        // The parent has to drop its write end, or fgets below would never see the end of the
        // results. Doing it before the next fork also keeps later workers from inheriting it.
        close(fds[1]);
        workers.push_back({pid, fdopen(fds[0], "r")});
    }
    std::string failure;
    // Each pipe is read to its end before waitpid, since a child blocked on a full pipe could not
    // exit. Later workers may block in the meantime, but they resume when their turn comes.
    for (Worker& w : workers) {
        char buffer[65536];
        while (std::fgets(buffer, sizeof buffer, w.results)) {
            std::string line = buffer;
            if (!line.empty() && line.back() == '\n') line.pop_back();
            // Result lines begin with a task index, so this prefix cannot be mistaken for one.
            if (line.rfind("error ", 0) == 0) {
                failure = line.substr(6);
                continue;
            }
            const std::size_t space = line.find(' ');
            // The leading number is the index in `tasks`, so verdicts find their task whichever
            // worker sent them.
            tasks.at(std::stoul(line.substr(0, space)))->verdict = Decode(line.substr(space + 1));
        }
        std::fclose(w.results);
        int status = 0;
        waitpid(w.pid, &status, 0);
        // Catches a worker that died without sending an error line, such as one ended by a signal;
        // a message already received takes precedence.
        if (failure.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) failure = "a worker process failed";
    }
    // Thrown only after the loop, when the started workers have been read out and waited for.
    if (!failure.empty()) throw std::runtime_error(failure);
}

std::string Fixed(float value, int digits) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << value;
    return s.str();
}

}  // namespace

std::optional<int> CheckPiecesCommand(const std::vector<std::string>& args, const std::string& defaultScene,
                                      std::ostream& out, std::ostream& err) {
    // Without the option the command is not meant and the caller gets none; with the option in a
    // later place it is a usage error.
    if (args.empty() || args.front() != "--check-pieces") {
        if (std::find(args.begin(), args.end(), "--check-pieces") == args.end()) return std::nullopt;
        err << "ardo-run: --check-pieces comes first, before its own options (see ardo-run --help)\n";
        return kCheckUsage;
    }
    Options options;
    // Set before parsing so that --scene can override it.
    options.world.scenePath = defaultScene;
    if (auto problem = Parse(args, options)) {
        err << "ardo-run: " << *problem << " (see ardo-run --help)\n";
        return kCheckUsage;
    }
    std::shared_ptr<platform::LogSink> sink;
    std::string logError;
    if (options.logDest != "-")
        sink = options.logDest.empty() ? platform::MakeDefaultLogSink(logError) : platform::MakeFileLogSink(options.logDest, logError);
    // Reached with no sink both for "-" and when the chosen sink could not be made, so stderr
    // serves as the fallback.
    if (!sink) sink = platform::MakeStderrLogSink();
    // SetLogSink hands back the sink it replaces, and the destructor reinstates it on each return
    // path below.
    struct Restore {
        std::shared_ptr<platform::LogSink> previous;
        ~Restore() { platform::SetLogSink(std::move(previous)); }
    } restore{platform::SetLogSink(std::move(sink))};

    std::vector<std::string> pieces;
    std::vector<Task> alone, pairs;
    try {
        pieces = MiddlePieces(options.world);
        if (pieces.empty()) {
            err << "ardo-run: the terrain settings name no middle pieces to check\n";
            return kCheckBadContent;
        }
        std::vector<float> widths;
        PieceRunner measure(options.world);
        for (const std::string& piece : pieces) widths.push_back(measure.Width({piece}));
        const int n = static_cast<int>(pieces.size());
        for (float speed : options.speeds)
            for (int a = 0; a < n; ++a) alone.push_back({a, -1, speed, {}});
        std::vector<Task*> todo;
        // The workers get pointers into the vector, so it must be complete before its addresses
        // are taken; a later push_back could move the tasks.
        for (Task& t : alone) todo.push_back(&t);
        RunInParallel(todo, options.jobs, [&](const Task& t) {
            // Built on a child's first task and reused for its others. The parent never calls this
            // lambda, so it never builds this runner.
            static PieceRunner runner(options.world);
            PieceSearch search(runner);
            return search.Search({{pieces[static_cast<std::size_t>(t.piece)]}, t.speed, -1});
        });
        auto aloneOf = [&](int piece, float speed) -> const Task& {
            // Comparing floats exactly works here because both sides are copies of values from
            // options.speeds.
            for (const Task& t : alone)
                if (t.piece == piece && t.speed == speed) return t;
            throw std::logic_error("no such piece");
        };
        // Order matters and a piece may follow itself, so three passing pieces give nine pairs per
        // speed. A piece that fails alone is left out, as its own row already reports it.
        for (float speed : options.speeds)
            for (int a = 0; a < n; ++a)
                for (int b = 0; b < n; ++b)
                    if (aloneOf(a, speed).verdict.passable && aloneOf(b, speed).verdict.passable)
                        pairs.push_back({a, b, speed, {}});
        todo.clear();
        for (Task& t : pairs) todo.push_back(&t);
        RunInParallel(todo, options.jobs, [&](const Task& t) {
            static PieceRunner runner(options.world);
            PieceSearch search(runner);
            const Task& first = aloneOf(t.piece, t.speed);
            const Task& second = aloneOf(t.follower, t.speed);
            // The follower's own windows are its own row's: a pair passed by the pieces' own presses
            // adds nothing to the first piece's row.
            const float hintMs = first.verdict.tightestMs;
            return search.Search({{pieces[static_cast<std::size_t>(t.piece)], pieces[static_cast<std::size_t>(t.follower)]}, t.speed, -1},
                                 Joined(first, second, widths[static_cast<std::size_t>(t.piece)]), hintMs);
        });
    } catch (const platform::LoadError& e) {
        err << e.what() << "\n";
        return kCheckBadContent;
    } catch (const std::exception& e) {
        err << "ardo-run: " << e.what() << "\n";
        return kCheckBadContent;
    }

    // Starts at the length of the heading "piece", so short names still line up under it.
    std::size_t nameWidth = 5;
    for (const std::string& p : pieces) nameWidth = std::max(nameWidth, p.size());
    out << std::left << std::setw(static_cast<int>(nameWidth)) << "piece" << "  speed  passable  tightest window\n";
    bool all = true;
    for (float speed : options.speeds) {
        for (std::size_t a = 0; a < pieces.size(); ++a) {
            std::string why;
            // Infinity is neutral for std::min; if it is still there after all the tasks, the row
            // reads "no jump needed".
            float tightest = std::numeric_limits<float>::infinity();
            for (const Task& t : alone)
                if (t.piece == static_cast<int>(a) && t.speed == speed) {
                    tightest = std::min(tightest, t.verdict.tightestMs);
                    if (!t.verdict.passable) why = "alone: no jump gets past x " + Fixed(t.verdict.stuckX, 2);
                }
            for (const Task& t : pairs)
                if (t.piece == static_cast<int>(a) && t.speed == speed) {
                    tightest = std::min(tightest, t.verdict.tightestMs);
                    // Keeps the first reason found, so failing alone wins over a failing pair, and
                    // an earlier follower over a later one.
                    if (!t.verdict.passable && why.empty())
                        why = "followed by " + pieces[static_cast<std::size_t>(t.follower)] + ": no jump gets past x " +
                              Fixed(t.verdict.stuckX, 2);
                }
            all = all && why.empty();
            // Alignment stays set on the stream while setw covers only the next item, so each
            // column states its own.
            out << std::left << std::setw(static_cast<int>(nameWidth)) << pieces[a] << "  " << std::right << std::setw(5)
                << Fixed(speed, 1) << "  " << std::left << std::setw(8) << (why.empty() ? "yes" : "NO") << "  ";
            if (!why.empty())
                out << why;
            else if (std::isinf(tightest))
                out << "no jump needed";
            else
                out << Fixed(tightest, 0) << " ms";
            out << "\n";
        }
    }
    out << (all ? "Every piece is passable at every speed.\n" : "Some pieces are impassable.\n");
    return all ? kPiecesPassable : kPieceImpassable;
}

std::string CheckPiecesHelp() {
    return "  ardo-run --check-pieces [--scene FILE] [--settings FILE] [--speeds 5,6.5,8] [--jobs N] [--log DEST]\n"
           "                         prove every middle piece of the terrain settings (default: those of\n"
           "                         the scene's generator) passable, alone and followed by each other\n"
           "                         piece, at each speed, by searching jump timings; prints each piece's\n"
           "                         tightest window of press times; exit 1 when a piece is impassable\n";
}

}  // namespace Tolvane
