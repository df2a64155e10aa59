#include "platform/audio/alsa_messages.hpp"

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/log.hpp"
#endif

namespace platform {

#if defined(__linux__) && !defined(__ANDROID__)
namespace {

// ALSA's snd_lib_error_handler_t, spelt out so that neither its header nor its library is needed to
// build: SDL loads the library itself at run time, and a machine without it has nothing to route.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetHandler = int (*)(AlsaErrorHandler);

// Without a sound card ALSA repeats the same few complaints for every device SDL tries (and SDL may
// try from its own thread): each is logged once.
void ToLog(const char* /*file*/, int /*line*/, const char* function, int /*err*/, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string line = std::string("ALSA: ") + (function ? function : "?") + ": " + text;
    static std::mutex mutex;
    static std::set<std::string> seen;
    {
        std::lock_guard lock(mutex);
        if (!seen.insert(line).second) return;
    }
    Log(line);
}

}  // namespace

void RouteAlsaMessagesToLog() {
    // The same library SDL opens later: a process holds one copy of it, and this reference keeps it
    // (and the handler set in it) loaded after SDL lets go of its own.
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(&ToLog);
}

#else

void RouteAlsaMessagesToLog() {}

#endif

}  // namespace platform
