// A quick reader for the JSON our content is written in: plain ASCII text, numbers and the usual
// escapes. It builds the same document nlohmann's parser builds, several times faster, and gives up
// on anything else (an error, a \u escape, a byte above 127, a number that needs care), which the
// library's own parser then reads and explains as before.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

/// The document `text` holds, exactly as `nlohmann::json::parse` would give it; none whenever the
/// text is not plain valid JSON (the caller then asks the library, for its result or its message).
std::optional<nlohmann::json> ParsePlainJson(std::string_view text);

}  // namespace platform
