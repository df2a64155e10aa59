#include "platform/core/block_pool.hpp"

#include <algorithm>
#include <cstdint>
#include <new>

namespace platform::detail {
namespace {

constexpr std::size_t kSlabBytes = 8192;
constexpr std::size_t kSlabMinBlocks = 4;
constexpr std::size_t kTopUpBlocks = 64;  // a chest's ten coins of four objects each, and some

// A free block, or the first of a run of blocks never handed out (a slab's untouched rest): a run is
// marked in the low bit of its link and holds where it ends, so making a slab writes one block, not
// every one, and its pages are first touched by whoever takes them. Blocks come off in the very order
// a list threading every block at once would give.
struct FreeBlock {
    std::uintptr_t link;
    char* end;  // for a run only: one past its last block
};
static_assert(sizeof(FreeBlock) <= kPoolGrain, "the smallest block holds a run's head");
constexpr std::uintptr_t kRun = 1;

FreeBlock* NextOf(const FreeBlock* b) { return reinterpret_cast<FreeBlock*>(b->link & ~kRun); }
FreeBlock* Push(FreeBlock* head, void* block) {
    return ::new (block) FreeBlock{reinterpret_cast<std::uintptr_t>(head), nullptr};
}
/// Takes the block at the top of a list (whose head is `head`), leaving the list's new head there.
void* Pop(FreeBlock*& head, std::size_t bytes) {
    FreeBlock* block = head;
    if (block->link & kRun) {
        char* next = reinterpret_cast<char*>(block) + bytes;
        head = next < block->end ? ::new (next) FreeBlock{block->link, block->end} : NextOf(block);
    } else {
        head = NextOf(block);
    }
    return block;
}

// The held blocks are bounded by the most ever alive at once, in whole slabs; they stay reachable (a
// free list or a live object points into every slab), so leak checks pass.
struct FreeList {
    FreeBlock* head = nullptr;
    std::size_t count = 0;
    bool used = false;  // a slab has been made for this class
};
thread_local std::array<FreeList, kPoolClasses> t_free{};

// Blocks too large for a size class (a particle system's buffer) are few, but they come and go with
// the copies that hold them: a handful of sizes is kept, each block for its exact size.
struct LargeList {
    std::size_t size = 0;  // 0: unclaimed
    FreeBlock* head = nullptr;
    std::size_t count = 0;
};
constexpr std::size_t kLargeSizes = 8;
thread_local std::array<LargeList, kLargeSizes> t_large{};

LargeList* LargeListFor(std::size_t size, bool claim) {
    for (LargeList& list : t_large)
        if (list.size == size) return &list;
    if (claim)
        for (LargeList& list : t_large)
            if (list.size == 0) {
                list.size = size;
                return &list;
            }
    return nullptr;
}

void PushLarge(LargeList& list, void* block) {
    list.head = Push(list.head, block);
    ++list.count;
}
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
    list.head = ::new (slab) FreeBlock{reinterpret_cast<std::uintptr_t>(list.head) | kRun, slab + blocks * bytes};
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
    if (sizeClass == 0) {
        LargeList* list = kPoolRecycles ? LargeListFor(size, false) : nullptr;
        if (!list || !list->head) return ::operator new(size);
        FreeBlock* block = list->head;
        list->head = NextOf(block);
        --list->count;
        return block;
    }
    if (t_tally) ++t_tally->m_counts[sizeClass];
    if (!kPoolRecycles) return ::operator new(size);
    FreeList& list = t_free[sizeClass];
    if (!list.head) AddSlab(sizeClass);
    --list.count;
    return Pop(list.head, sizeClass * kPoolGrain);
}

void PoolFree(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t sizeClass = PoolClassOf(size);
    if (!kPoolRecycles) return ::operator delete(block);
    if (sizeClass == 0) {
        if (LargeList* list = LargeListFor(size, true)) return PushLarge(*list, block);
        return ::operator delete(block);
    }
    FreeList& list = t_free[sizeClass];
    list.head = Push(list.head, block);
    ++list.count;
}

void PoolReserve(std::size_t sizeClass, std::size_t count) {
    if (!kPoolRecycles || sizeClass == 0 || sizeClass >= kPoolClasses) return;
    while (t_free[sizeClass].count < count) AddSlab(sizeClass);
}

void PoolReserveBytes(std::size_t size, std::size_t count) {
    if (!kPoolRecycles || size == 0) return;
    if (const std::size_t sizeClass = PoolClassOf(size)) return PoolReserve(sizeClass, count);
    LargeList* list = LargeListFor(size, true);
    if (!list) return;
    while (list->count < count) PushLarge(*list, ::operator new(size));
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
