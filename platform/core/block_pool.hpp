// Recycled memory for small objects that come and go every few frames (routine frames, the scheduler's
// entries), so that steady play takes nothing new from the heap.
#pragma once

#include <cstddef>

namespace platform::detail {

/// A block of at least `size` bytes, from this thread's free blocks of its size class when there is one.
void* PoolAllocate(std::size_t size);
/// Hands a block from `PoolAllocate` of the same `size` back for reuse; it is never given to the system.
void PoolFree(void* block, std::size_t size) noexcept;

}  // namespace platform::detail
