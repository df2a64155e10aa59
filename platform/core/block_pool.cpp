#include "platform/core/block_pool.hpp"

#include <algorithm>
#include <new>

namespace platform::detail {
namespace {

constexpr std::size_t kSlabBytes = 8192;
constexpr std::size_t kSlabMinBlocks = 4;
constexpr std::size_t kTopUpBlocks = 64;  // a chest's ten coins of four objects each, and some

struct FreeBlock {
    FreeBlock* next;
};

// The held blocks are bounded by the most ever alive at once, in whole slabs; they stay reachable (a
// free list or a live object points into every slab), so leak checks pass.
struct FreeList {
    FreeBlock* head = nullptr;
    std::size_t count = 0;
    bool used = false;  // a slab has been made for this class
};
thread_local std::array<FreeList, kPoolClasses> t_free{};
thread_local PoolTally* t_tally = nullptr;

std::size_t SlabBlocks(std::size_t sizeClass) {
    return std::max(kSlabMinBlocks, kSlabBytes / (sizeClass * kPoolGrain));
}

// A slab's blocks are handed out one by one and never given back as a whole: the pool keeps them.
void AddSlab(std::size_t sizeClass) {
    const std::size_t bytes = sizeClass * kPoolGrain;
    const std::size_t blocks = SlabBlocks(sizeClass);
    char* slab = static_cast<char*>(::operator new(blocks * bytes));
    FreeList& list = t_free[sizeClass];
    list.used = true;
    for (std::size_t i = blocks; i-- > 0;) list.head = ::new (slab + i * bytes) FreeBlock{list.head};
    list.count += blocks;
}

}  // namespace

PoolTally::PoolTally() : m_outer(t_tally) { t_tally = this; }

PoolTally::~PoolTally() {
    t_tally = m_outer;
    if (m_outer)
        for (std::size_t i = 0; i < kPoolClasses; ++i) m_outer->m_counts[i] += m_counts[i];
}

void* PoolAllocate(std::size_t size) {
    const std::size_t sizeClass = PoolClassOf(size);
    if (sizeClass == 0) return ::operator new(size);
    if (t_tally) ++t_tally->m_counts[sizeClass];
    if (!kPoolRecycles) return ::operator new(size);
    FreeList& list = t_free[sizeClass];
    if (!list.head) AddSlab(sizeClass);
    FreeBlock* block = list.head;
    list.head = block->next;
    --list.count;
    return block;
}

void PoolFree(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t sizeClass = PoolClassOf(size);
    if (!kPoolRecycles || sizeClass == 0) return ::operator delete(block);
    FreeList& list = t_free[sizeClass];
    list.head = ::new (block) FreeBlock{list.head};
    ++list.count;
}

void PoolReserve(std::size_t sizeClass, std::size_t count) {
    if (!kPoolRecycles || sizeClass == 0 || sizeClass >= kPoolClasses) return;
    while (t_free[sizeClass].count < count) AddSlab(sizeClass);
}

std::size_t PoolFreeCount(std::size_t sizeClass) {
    return sizeClass < kPoolClasses ? t_free[sizeClass].count : 0;
}

void PoolTopUp() {
    if (!kPoolRecycles) return;
    for (std::size_t i = 1; i < kPoolClasses; ++i)
        if (t_free[i].used) PoolReserve(i, std::max(kTopUpBlocks, SlabBlocks(i)));
}

}  // namespace platform::detail
