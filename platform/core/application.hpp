// The application as a whole: quitting, and the pause that phones send when the game leaves the screen.
#pragma once

namespace platform {

class Application {
public:
    /// Ends the main loop after the current frame; components get OnApplicationQuit first.
    static void Quit();
    static bool QuitRequested();
    /// Starts a new launch's state (a test that runs several scenes in one process).
    static void ResetQuit();
};

}  // namespace platform
