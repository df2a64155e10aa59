// The exit statuses of `ardo-run`, as sysexits names them.
#pragma once

namespace platform {

enum ExitStatus : int {
    kExitOk = 0,
    kExitUsage = 64,         // the command line asks for something impossible
    kExitDataError = 65,     // a scene, its content or the script is broken
    kExitUnavailable = 69,   // no display (or no renderer) for the run
    kExitSoftware = 70,      // a frame failed: a fault of the game, not of its content
    kExitCannotCreate = 73,  // the trace, the screenshot could not be written
};

}  // namespace platform
