#include "platform/core/shared_library.hpp"

#include <dlfcn.h>

namespace platform {

std::optional<SharedLibrary> SharedLibrary::Open(const char* soname, std::string& error) {
    // Bound at once, so a library too old for a function we call fails here, not in the middle of a
    // frame; kept local, so its symbols never stand in for another library's.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        error = std::string(soname) + " cannot be loaded (" + (why ? why : "no reason given") + ")";
        return std::nullopt;
    }
    return SharedLibrary(handle);
}

void* SharedLibrary::Symbol(const char* name) const {
    return ::dlsym(m_handle, name);
}

}  // namespace platform
