/*
 * Runs the game executable through the shell on a script written into the test's folder, waits for
 * it to end, then parses the trace file it left, one JSON document per line. The trace queries
 * filter those parsed lines by event and object, keeping their order.
 */
#include "support/scene_run.hpp"

#include <cstdlib>
#include <fstream>

namespace test {

std::vector<nlohmann::json> Trace::Of(const std::string& event, const std::string& object) const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& l : lines)
        if (l["event"] == event && (object.empty() || l.value("object", "") == object)) out.push_back(l);
    return out;
}

std::vector<std::string> Trace::ObjectsOf(const std::string& event) const {
    std::vector<std::string> out;
    for (const nlohmann::json& l : Of(event)) out.push_back(l.value("object", ""));
    return out;
}

int PlayMainScene(const TempDir& dir, const std::string& name, const std::string& script, int frames, Trace& trace,
                  const std::string& moreArgs) {
    const std::string scriptPath = dir.Write(name + ".jsonl", script);
    const std::string tracePath = dir / (name + "-trace.jsonl");
    const std::string command = std::string(ARDO_RUN_EXE) + " --headless --seed 1 --frames " + std::to_string(frames) +
                                " --script " + scriptPath + " --trace " + tracePath + " --log " + dir / (name + ".log") +
                                " " + moreArgs + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    // With no trace file the stream fails to open and the loop reads nothing. Lines are appended,
    // so a Trace passed in twice holds both runs.
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) trace.lines.push_back(nlohmann::json::parse(line));
    return status;
}

}  // namespace test
