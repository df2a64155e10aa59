/*
 * Prints a failed check's place and condition to stderr, flushing before abort, which need not
 * flush open streams.
 */
#include "platform/core/assert.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform::detail {

void AssertFailed(const char* condition, const char* file, int line, const char* function) {
    std::fprintf(stderr, "ardo-run: %s:%d: %s: check failed: %s\n", file, line, function, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform::detail
