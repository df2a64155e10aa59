/*
 * Holds one process-wide atomic quit flag, which stays set until ResetQuit clears it.
 */
#include "platform/core/application.hpp"

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> g_quit{false};
}

void Application::Quit() { g_quit = true; }
bool Application::QuitRequested() { return g_quit; }
void Application::ResetQuit() { g_quit = false; }

}  // namespace platform
