// `ardo-run --check-pieces`: proves every middle piece passable at the run speeds, alone and followed
// by each other piece, and prints the tightest jump timing of each.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Tolvane {

inline constexpr int kPiecesPassable = 0;
inline constexpr int kPieceImpassable = 1;
inline constexpr int kCheckUsage = 64;
inline constexpr int kCheckBadContent = 65;

/// The command when `args` ask for it (an exit status), else none. `defaultScene` holds the runner
/// when no --scene is given.
std::optional<int> CheckPiecesCommand(const std::vector<std::string>& args, const std::string& defaultScene,
                                      std::ostream& out, std::ostream& err);

/// The lines this command adds to `ardo-run --help`.
std::string CheckPiecesHelp();

}  // namespace Tolvane
