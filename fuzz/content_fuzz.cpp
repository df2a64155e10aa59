// ardo-content-fuzz: a mutation fuzzer for the content loaders. It copies the shipped assets into a
// folder of its own, breaks one file at a time (numbers too large for a double or for Box2D, deep
// nesting, references out of the asset root or to a FIFO, control characters, cut and doubled
// text) and plays the main scene headless over the copy for a few frames, in a child process.
// Every run must end in status 0, or in 65 with exactly one line on standard error; anything else
// (a signal, a hang, another status, a second line) is kept as a finding.
//
//   ardo-content-fuzz [--seconds N] [--seed S] [--out FOLDER]
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/game_types.hpp"
#include "platform/app/run_loop.hpp"
#include "platform/app/services.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Kept as text because MutateText pastes them straight into a file, where a token need not fit any
// type: 1e309 overflows a double, 3.5e38 a float, and 2147483648 is one more than a signed 32-bit
// integer holds.
const char* const kNumbers[] = {"1e309", "-1e309", "1e20", "-1e20", "1e38", "1e30", "3.5e38", "-0", "0", "-1",
                                "1e-45", "2147483648", "-2147483649", "9223372036854775808",
                                "18446744073709551616", "-9223372036854775809", "1e5", "0.5", "65536", "1e4"};

// The fifo, zero, folder and outside names must match what PlantTraps creates; a name changed in
// one place alone becomes an ordinary missing file.
const char* const kStrings[] = {"../scenes/main.scene.json", "/etc/passwd", "/dev/zero", "templates/fifo.json",
                                "templates/zero.json", "templates/folder.json", "templates/outside.json",
                                "templates/../../x.json", "sprites/fifo.json", "sounds/fifo.json",
                                "sounds/zero.json", "animations/fifo.json", "sprites/", "templates",
                                "#", "#nobody", "a\nb\tc\x01", "\x1b[31mred", "", "pad:nothing",
                                "settings/fifo.json", "animations/folder.json"};

// All random choices come from this one generator, so an extra or reordered draw changes what a
// given seed produces.
struct Mutator {
    std::mt19937_64 rng;

    // Zero is the answer for an empty range, where n - 1 would wrap round. A caller that uses the
    // result as an index must still make sure there is an element 0.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }

    Json Interesting() {
        switch (Below(5)) {
            case 0: return Json::parse(kNumbers[Below(std::size(kNumbers) - 2)]);  // parseable ones
            case 1: return kStrings[Below(std::size(kStrings))];
            case 2: return Json::array({1e20, -1e20});
            case 3: return Json::object();
            default: return nullptr;
        }
    }

    // Replaces one value somewhere in the document, or adds a key of its own.
    void MutateTree(Json& doc) {
        // Collects a pointer to every value, the root included, and picks one with equal odds:
        // {"a":[1,2]} has four nodes. The explicit stack keeps deep documents off the call stack,
        // and the pointers hold because nothing is changed until the single write at the end.
        std::vector<Json*> nodes;
        std::vector<Json*> stack{&doc};
        while (!stack.empty()) {
            Json* j = stack.back();
            stack.pop_back();
            nodes.push_back(j);
            if (j->is_structured())
                for (auto& child : *j) stack.push_back(&child);
        }
        Json* target = nodes[Below(nodes.size())];
        // An object gets a key one time in four: either children, possibly replacing the real one,
        // or a name with a line break in it, which would split an error message that printed it
        // raw. A number stays a number half the time, so that it passes type checks and reaches
        // the code that uses it.
        if (target->is_object() && OneIn(4)) {
            (*target)[OneIn(2) ? "children" : std::string("ke\ny") + char('a' + Below(26))] = Interesting();
        } else if (target->is_number() && OneIn(2)) {
            *target = Json::parse(kNumbers[Below(std::size(kNumbers) - 2)]);
        } else {
            *target = Interesting();
        }
    }

    // Works on raw bytes, so the result need not be JSON at all. Some draws change nothing, for
    // instance when no brace follows the chosen position or zero bytes are erased; that run then
    // plays the file as it was.
    std::string MutateText(std::string text) {
        if (text.empty()) return text;
        switch (Below(6)) {
            case 5: {  // objects nested deeper than any scene, just inside some object
                const std::size_t brace = text.find('{', Below(text.size()));
                if (brace == std::string::npos) break;
                // Gives 50 to 30049 levels of 15 bytes each, so at most about 450 KB. The comma
                // inserted after them suits an object that already has members; in an empty one it
                // makes a syntax error instead.
                const std::size_t depth = 50 + Below(30000);
                std::string deep;
                for (std::size_t i = 0; i < depth; ++i) deep += "{\"children\":[";
                deep += "{}";
                for (std::size_t i = 0; i < depth; ++i) deep += "]}";
                text.insert(brace + 1, "\"children\":[" + deep + "],");
                break;
            }
            case 0: {  // a number token becomes an extreme one, maybe one JSON cannot hold
                std::vector<std::size_t> digits;
                // Lists the digits that can start a token, those not preceded by a letter or
                // digit. 32.85 offers two: starting at the 3 replaces the whole number, starting
                // at the 8 just the 85. A leading minus is left in place, so -5 can turn into --1.
                for (std::size_t i = 0; i < text.size(); ++i)
                    if (std::isdigit(static_cast<unsigned char>(text[i])) &&
                        (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]))))
                        digits.push_back(i);
                if (digits.empty()) break;
                const std::size_t at = digits[Below(digits.size())];
                std::size_t end = at;
                while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                             text[end] == 'e' || text[end] == '-'))
                    ++end;
                text.replace(at, end - at, kNumbers[Below(std::size(kNumbers))]);
                break;
            }
            // Any byte value may land here, including ones that are not valid UTF-8.
            case 1: text[Below(text.size())] = static_cast<char>(Below(256)); break;
            case 2: {
                const std::size_t at = Below(text.size());
                // Cuts 0 to 63 bytes, and never past the end of the text.
                text.erase(at, Below(std::min<std::size_t>(64, text.size() - at)));
                break;
            }
            case 3: {
                const std::size_t at = Below(text.size());
                // Repeats up to 255 bytes directly in front of themselves; substr shortens the
                // piece near the end.
                text.insert(at, text.substr(at, Below(256)));
                break;
            }
            // Opens a bracket that nothing closes.
            default: text.insert(Below(text.size()), OneIn(2) ? "[" : "{\"a\":"); break;
        }
        return text;
    }
};

// A file that can't be opened reads as an empty string, without an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text is written out before a
// child process opens the file.
void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Files that are no content at all, for references to trip over.
void PlantTraps(const fs::path& root) {
    // Opening a FIFO to read blocks until a writer appears, and /dev/zero never ends, so a loader
    // that follows such a reference hangs or grows until the alarm in RunOnce stops it.
    for (const char* folder : {"templates", "sprites", "sounds", "animations", "settings"}) {
        fs::create_directories(root / folder);
        ::mkfifo((root / folder / "fifo.json").c_str(), 0600);
        fs::create_directories(root / folder / "folder.json");
        std::error_code ec;
        fs::create_symlink("/dev/zero", root / folder / "zero.json", ec);
        fs::create_symlink("/etc/passwd", root / folder / "outside.json", ec);
    }
}

struct Outcome {
    int status = 0;   // exit status, or 128 + signal
    int lines = 0;    // lines on standard error
    std::string err;
};

// Plays the scene in a forked child, so that a crash, a hang or damaged memory ends there and the
// fuzzer goes on.
Outcome RunOnce(const fs::path& scene, const fs::path& errFile) {
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);  // a hang is a finding too
        // Status 70 is neither 0 nor 65, so a failed redirection shows up as a finding.
        if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(70);
        std::ofstream err(errFile);
        platform::RunOptions options;
        options.headless = true;
        options.frames = 4;
        options.scenePath = scene.string();
        options.logDest = "/dev/null";
        platform::RunHooks hooks;
        hooks.registerTypes = &Tolvane::RegisterGameTypes;
        hooks.addServices = &platform::AddStandardServices;
        std::ostringstream out;
        const int status = platform::RunScene(options, hooks, out, err);
        // _Exit runs no destructors and flushes no streams, so the messages have to be pushed out
        // by hand. In return, the child doesn't run the parent's exit handlers or clean-up.
        err.flush();
        std::_Exit(status);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    Outcome o;
    // On Linux a segmentation fault, signal 11, gives 139, and the alarm, signal 14, gives 142.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    o.err = ReadAll(errFile);
    for (char c : o.err) o.lines += c == '\n';
    // A last line without a newline counts too: "a\nb" is two lines.
    if (!o.err.empty() && o.err.back() != '\n') ++o.lines;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    std::uint64_t seed = std::random_device{}();
    fs::path out = "build/fuzz";
    // Options are read in pairs. An unknown pair is skipped, and so is a last option without a
    // value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::stod(argv[i + 1]);
        else if (a == "--seed") seed = std::stoull(argv[i + 1]);
        else if (a == "--out") out = argv[i + 1];
    }
    // The process id keeps fuzzers running side by side out of each other's copies; the removal
    // below clears what an earlier process with the same id left.
    const fs::path work = fs::temp_directory_path() / ("ardo-fuzz-" + std::to_string(::getpid()));
    const fs::path root = work / "assets";
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(ARDO_ASSET_DIR, root, fs::copy_options::recursive);
    std::vector<fs::path> corpus;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".json") corpus.push_back(e.path());
    // Must not end up empty, because the loop takes an element from it without checking. With 10
    // such files among 40, each run breaks one of them with a chance of 1/3 + 2/3 * 10/40 = 1/2.
    std::vector<fs::path> objects;
    for (const fs::path& p : corpus)
        if (p.parent_path().filename() == "scenes" || p.parent_path().filename() == "templates") objects.push_back(p);
    // Has to come after the corpus is listed. is_regular_file follows links, so outside.json would
    // be taken for content and the loop would write broken text through it into the real file.
    PlantTraps(root);
    const fs::path findings = out / "findings";
    fs::create_directories(findings);

    Mutator m{std::mt19937_64(seed)};
    const auto start = std::chrono::steady_clock::now();
    long runs = 0, refused = 0, found = 0;
    // The clock is read between runs, so the last one may overrun the limit by up to the child's
    // 20 s alarm.
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        // Scenes and templates hold the objects, so they are broken more often than their share.
        const fs::path& victim = m.OneIn(3) ? objects[m.Below(objects.size())] : corpus[m.Below(corpus.size())];
        const std::string original = ReadAll(victim);
        std::string broken;
        // Half the runs try to keep the file well-formed, so that the damage gets past the parser
        // and into the loaders.
        if (m.OneIn(2)) {
            try {
                Json doc = Json::parse(original);
                m.MutateTree(doc);
                broken = doc.dump(1);
            } catch (const Json::exception&) {
                // Reached when the original doesn't parse, and also when MutateTree draws a number
                // such as 1e309, which Json::parse refuses. The half-changed tree is dropped and
                // the original text is broken instead.
                broken = m.MutateText(original);
            }
        } else {
            broken = m.MutateText(original);
        }
        WriteAll(victim, broken);
        const Outcome o = RunOnce(root / "scenes/main.scene.json", work / "stderr.txt");
        // Restored before the result is judged, so that each run has one broken file and a finding
        // can be put down to it.
        WriteAll(victim, original);
        ++runs;
        if (o.status == 65) ++refused;
        const bool clean = o.status == 0 || (o.status == 65 && o.lines == 1);
        if (!clean) {
            ++found;
            // The count keeps names apart within one session; it starts again at 1 next time, so a
            // later session with the same output folder can overwrite earlier findings.
            const std::string name = std::to_string(found) + "-" + victim.filename().string();
            WriteAll(findings / name, broken);
            WriteAll(findings / (name + ".txt"), fs::relative(victim, root).string() + "\nstatus " +
                                                     std::to_string(o.status) + "\n" + o.err.substr(0, 2000));
            std::cout << "finding " << name << ": " << fs::relative(victim, root).string() << " status " << o.status
                      << ", " << o.lines << " line(s) on stderr\n";
        }
    }
    fs::remove_all(work);
    std::cout << "content fuzz: seed " << seed << ", " << runs << " runs in " << seconds << " s, " << refused
              << " refused with 65, " << found << " finding(s)" << (found ? " in " + findings.string() : "") << "\n";
    return found == 0 ? 0 : 1;
}
