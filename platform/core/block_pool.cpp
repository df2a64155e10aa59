#include "platform/core/block_pool.hpp"

#include <array>
#include <new>

namespace platform::detail {
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 2048;  // bigger blocks are rare: they go to the heap each time

struct FreeBlock {
    FreeBlock* next;
};

// The held blocks are bounded by the most ever alive at once; they stay reachable, so leak checks pass.
thread_local std::array<FreeBlock*, kLargest / kGrain + 1> t_free{};

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every block comes from the heap, so use after free is still caught.
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

}  // namespace

void* PoolAllocate(std::size_t size) {
    if (!kPooled || size > kLargest) return ::operator new(size);
    FreeBlock*& head = t_free[ClassOf(size)];
    if (FreeBlock* block = head) {
        head = block->next;
        return block;
    }
    return ::operator new(ClassOf(size) * kGrain);
}

void PoolFree(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size > kLargest) return ::operator delete(block);
    FreeBlock*& head = t_free[ClassOf(size)];
    head = ::new (block) FreeBlock{head};
}

}  // namespace platform::detail
