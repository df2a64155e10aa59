#include "platform/reflect/thread_heap.hpp"

#include <cstdlib>

namespace platform {

void ReserveThreadHeap(std::size_t bytes) {
#ifdef __GLIBC__
    // A block above malloc's mapping threshold is mapped on its own, and freeing it raises the
    // threshold to its size (the dynamic threshold of mallopt(3)), and the trim threshold to twice
    // that. A block of `bytes` then comes from the heap, grown in one step, and once freed stays
    // there as free room at its top. Should the thresholds be fixed by the user, both blocks are
    // mapped and this costs two system calls. Volatile, so that the pairs are not optimised away.
    constexpr std::size_t kAboveThreshold = 64u << 10;
    void* volatile mapped = std::malloc(bytes + kAboveThreshold);
    std::free(mapped);
    void* volatile room = std::malloc(bytes);
    std::free(room);
#else
    (void)bytes;
#endif
}

}  // namespace platform
