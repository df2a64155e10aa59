// Recycled memory for small objects that come and go every few frames (routine frames, the scheduler's
// entries), so that steady play takes nothing new from the heap.
#pragma once

#include <cstddef>

namespace platform::detail {

/// A block of at least `size` bytes, from this thread's free blocks of its size class when there is one.
void* PoolAllocate(std::size_t size);
/// Hands a block from `PoolAllocate` of the same `size` back for reuse; it is never given to the system.
void PoolFree(void* block, std::size_t size) noexcept;

/// An allocator over the pool, for the small shared blocks (an object's life token) that come and go
/// with the objects of pieces and pick-ups.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>& /*other*/) noexcept {}  // NOLINT: rebinding converts implicitly
    T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { PoolFree(block, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace platform::detail
