// Recycled memory for small objects that come and go every few frames (routine frames, the scheduler's
// entries, the objects and storage of copies), so that steady play takes nothing new from the heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::detail {

/// Whether blocks are recycled: under the address sanitizer every block comes from the heap and goes
/// back to it, so that a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolRecycles = false;
#else
inline constexpr bool kPoolRecycles = true;
#endif

inline constexpr std::size_t kPoolGrain = 16;
inline constexpr std::size_t kPoolLargest = 2048;  // bigger blocks are rare: they go to the heap each time
inline constexpr std::size_t kPoolClasses = kPoolLargest / kPoolGrain + 1;

/// A block of at least `size` bytes, from this thread's free blocks of its size class when there is one.
/// An empty class is refilled with a slab of blocks at once, so the heap is asked rarely.
void* PoolAllocate(std::size_t size);
/// Hands a block from `PoolAllocate` of the same `size` back for reuse; it is never given to the system.
void PoolFree(void* block, std::size_t size) noexcept;

/// The size class of a block of `size` bytes (0 for blocks too large to be pooled).
constexpr std::size_t PoolClassOf(std::size_t size) {
    return size > kPoolLargest ? 0 : (size + kPoolGrain - 1) / kPoolGrain;
}
/// Makes sure this thread holds at least `count` free blocks of size class `sizeClass`, so that as many
/// allocations of that class take nothing from the heap.
void PoolReserve(std::size_t sizeClass, std::size_t count);
/// The free blocks this thread holds of size class `sizeClass`.
std::size_t PoolFreeCount(std::size_t sizeClass);
/// Gives every size class this thread has used at least a slab's worth of free blocks, and 64 at
/// least: room for work whose needs are not known yet.
void PoolTopUp();

/// Counts, by size class, the blocks this thread takes from the pool while it lives, those taken while an
/// inner tally lived included: what one piece of work needs, so that the pool can be made ready for it.
class PoolTally {
public:
    PoolTally();
    ~PoolTally();
    PoolTally(const PoolTally&) = delete;
    PoolTally& operator=(const PoolTally&) = delete;

    const std::array<std::uint32_t, kPoolClasses>& Counts() const { return m_counts; }

private:
    friend void* PoolAllocate(std::size_t size);
    std::array<std::uint32_t, kPoolClasses> m_counts{};
    PoolTally* m_outer;
};

/// Makes a list's room ahead of need, in a frame that makes many things at once (a piece placed), so
/// that the few things a later frame adds (a chest's coins) fit: room for half its length again and
/// 64 more.
template <class List>
void KeepRoom(List& list) {
    const std::size_t wanted = list.size() + list.size() / 2 + 64;
    if (list.capacity() < wanted) list.reserve(wanted + list.size() / 2);
}

/// An allocator over the pool, for the small blocks (an object's life token, short lists) that come
/// and go with the objects of pieces and pick-ups.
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
