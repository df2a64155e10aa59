// ARDO_ASSERT: a check that is on in debug and sanitizer builds and compiles to nothing in release.
// A failed check names the file, the line and the condition before it aborts, so a dead target or
// a service used before it exists says where instead of crashing without a word.
#pragma once

namespace platform::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* file, int line, const char* function);
}  // namespace platform::detail

#if defined(NDEBUG) && !defined(ARDO_ASSERTS_ON)
#define ARDO_ASSERT(condition) ((void)0)
#else
#define ARDO_ASSERT(condition) \
    ((condition) ? (void)0 : ::platform::detail::AssertFailed(#condition, __FILE__, __LINE__, __func__))
#endif
