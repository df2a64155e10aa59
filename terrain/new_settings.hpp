// `ardo-run --new-settings FILE`: creates a terrain settings asset holding the class defaults, the
// command-line form of "Create Terrain Generator Settings".
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Tolvane::TerrainGeneration {

/// Exit statuses of the command.
inline constexpr int kNewSettingsWritten = 0;
inline constexpr int kNewSettingsUsage = 64;   // bad command line, or the file exists already
inline constexpr int kNewSettingsCannotWrite = 73;

/// The asset text: {"type": "TerrainGenerationSettings", every field with its default}.
std::string DefaultSettingsText();

/// Writes the default asset to `path`, never over an existing file; one line on `err` otherwise.
int WriteNewSettings(const std::string& path, std::ostream& err);

/// The command when `args` ask for it (an exit status), else none and the game runs as usual.
std::optional<int> NewSettingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The lines this command adds to `ardo-run --help`.
std::string NewSettingsHelp();

}  // namespace Tolvane::TerrainGeneration
