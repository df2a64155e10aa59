// The main scene played headless by the ardo-run executable with a script, and its trace read back.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace test {

struct Trace {
    std::vector<nlohmann::json> lines;

    /// The raises of `event`, of `object` when one is named, in order.
    std::vector<nlohmann::json> Of(const std::string& event, const std::string& object = {}) const;
    /// The objects of the raises of `event`, in order ("Play", "Resume" ...).
    std::vector<std::string> ObjectsOf(const std::string& event) const;
};

/// The exit status; `trace` gets the run's trace. `name` names the files the run leaves in `dir`.
int PlayMainScene(const TempDir& dir, const std::string& name, const std::string& script, int frames, Trace& trace,
                  const std::string& moreArgs = {});

}  // namespace test
