// The recycled blocks: what a piece of work takes, room made ahead of it, lists grown ahead of need.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "platform/core/block_pool.hpp"

namespace {

using namespace platform::detail;

// Each allocation counts in every tally open at that moment, so the inner blocks show up in both.
// The two small sizes must fall in different classes for the separate counts to hold.
TEST(BlockPoolTest, ATallyCountsTheBlocksTakenByClassInnerTalliesIncluded) {
    constexpr std::size_t kSmall = 40, kOther = 200, kHuge = kPoolLargest + 1;
    std::vector<std::pair<void*, std::size_t>> taken;
    // PoolFree has to be told the size, so each block is remembered together with the size it was
    // taken for.
    auto take = [&](std::size_t size) { taken.emplace_back(PoolAllocate(size), size); };
    {
        PoolTally outer;
        take(kSmall);
        {
            PoolTally inner;
            take(kSmall);
            take(kOther);
            take(kHuge);  // straight from the heap: nothing to make room for
            EXPECT_EQ(inner.Counts()[PoolClassOf(kSmall)], 1u);
            EXPECT_EQ(inner.Counts()[PoolClassOf(kOther)], 1u);
        }
        EXPECT_EQ(outer.Counts()[PoolClassOf(kSmall)], 2u);
        EXPECT_EQ(outer.Counts()[PoolClassOf(kOther)], 1u);
        // Summing over all classes shows that the huge block was not counted under some other
        // class: two of kSmall and one of kOther make 3.
        std::size_t all = 0;
        for (std::uint32_t n : outer.Counts()) all += n;
        EXPECT_EQ(all, 3u);
    }
    for (auto [block, size] : taken) PoolFree(block, size);
    PoolTally after;
    take(kSmall);
    EXPECT_EQ(after.Counts()[PoolClassOf(kSmall)], 1u) << "a tally that ended counts nothing more";
    // Only the last entry is still held; the loop above has already freed the others.
    PoolFree(taken.back().first, kSmall);
}

TEST(BlockPoolTest, ReservedBlocksServeThatManyAllocationsWithoutTheHeap) {
    if (!kPoolRecycles) GTEST_SKIP() << "every block comes from the heap under the address sanitizer";
    constexpr std::size_t kSize = 720;
    const std::size_t sizeClass = PoolClassOf(kSize);
    PoolReserve(sizeClass, 50);
    const std::size_t before = PoolFreeCount(sizeClass);
    // At least, not exactly: the class may have had free blocks before the reservation.
    ASSERT_GE(before, 50u);
    std::vector<void*> blocks;
    for (int i = 0; i < 50; ++i) blocks.push_back(PoolAllocate(kSize));
    // A slab made on the way would have raised the count.
    EXPECT_EQ(PoolFreeCount(sizeClass), before - 50);
    // The same pointer comes back from the pool, so the list still holds each block once and the
    // loop below frees nothing twice.
    void* last = blocks.back();
    PoolFree(last, kSize);
    EXPECT_EQ(PoolAllocate(kSize), last) << "the block given back is the next one handed out";
    for (void* b : blocks) PoolFree(b, kSize);
    EXPECT_EQ(PoolFreeCount(sizeClass), before);

    // Drops only the pointers; the blocks themselves were freed just above. The list is then
    // reused to drain the class, so the top-up starts from zero free blocks.
    blocks.clear();
    while (PoolFreeCount(sizeClass) > 0) blocks.push_back(PoolAllocate(kSize));  // every free block taken
    PoolTopUp();
    const std::size_t topped = PoolFreeCount(sizeClass);
    EXPECT_GE(topped, 64u) << "a class in use gets room";
    PoolTopUp();
    EXPECT_EQ(PoolFreeCount(sizeClass), topped) << "a class with room is left alone";
    for (void* b : blocks) PoolFree(b, kSize);
}

TEST(BlockPoolTest, ASlabHandsOutItsBlocksInOrderAfterThoseGivenBack) {
    if (!kPoolRecycles) GTEST_SKIP() << "every block comes from the heap under the address sanitizer";
    // A slab's untouched blocks are a run, not a threaded list: the order must be the list's all the same.
    constexpr std::size_t kSize = 1504;  // five to a slab
    // Neighbouring blocks lie a whole class size apart, which may be more than kSize, so the
    // address checks step by this value.
    const std::size_t sizeClass = PoolClassOf(kSize), bytes = sizeClass * kPoolGrain;
    // Holds the blocks that were free beforehand. Draining them forces the next allocation to
    // start a new slab, whose layout the test can then follow.
    std::vector<void*> taken;
    while (PoolFreeCount(sizeClass) > 0) taken.push_back(PoolAllocate(kSize));
    auto at = [](void* block, std::size_t offset) { return static_cast<char*>(block) + offset; };
    char* first = static_cast<char*>(PoolAllocate(kSize));  // a new slab
    void* second = PoolAllocate(kSize);
    void* third = PoolAllocate(kSize);
    EXPECT_EQ(second, at(first, bytes));
    EXPECT_EQ(third, at(first, 2 * bytes));
    PoolFree(second, kSize);
    EXPECT_EQ(PoolAllocate(kSize), second) << "a block given back comes before the slab's rest";
    EXPECT_EQ(PoolAllocate(kSize), at(first, 3 * bytes));
    // Four of the slab's five blocks are in use, which leaves the one at 4 * bytes.
    ASSERT_EQ(PoolFreeCount(sizeClass), 1u);
    // Room made while one block of the slab is left: the new slab's blocks come first, then that one.
    PoolReserve(sizeClass, 2);
    // Leaves out the old slab's last block, so this is the number of blocks the new slab brought.
    const std::size_t made = PoolFreeCount(sizeClass) - 1;
    void* newFirst = PoolAllocate(kSize);
    EXPECT_NE(newFirst, at(first, 4 * bytes));
    for (std::size_t i = 1; i < made; ++i) EXPECT_EQ(PoolAllocate(kSize), at(newFirst, i * bytes));
    EXPECT_EQ(PoolAllocate(kSize), at(first, 4 * bytes));
    EXPECT_EQ(PoolFreeCount(sizeClass), 0u);
    // Both slabs are freed by computed address because most of these blocks were checked without
    // being stored. Each of the five, and each of the new slab's, is in use exactly once here.
    for (std::size_t i = 0; i < 5; ++i) PoolFree(at(first, i * bytes), kSize);
    for (std::size_t i = 0; i < made; ++i) PoolFree(at(newFirst, i * bytes), kSize);
    for (void* b : taken) PoolFree(b, kSize);
}

TEST(BlockPoolTest, ABlockTooLargeForAClassIsKeptForItsExactSize) {
    if (!kPoolRecycles) GTEST_SKIP() << "every block comes from the heap under the address sanitizer";
    // Two sizes above the largest class and only 32 bytes apart, so a pool that matched large
    // blocks loosely would mix them up.
    constexpr std::size_t kBig = kPoolLargest * 4 - 32, kOtherBig = kPoolLargest * 4;
    PoolReserveBytes(kBig, 2);
    void* a = PoolAllocate(kBig);
    void* b = PoolAllocate(kBig);
    ASSERT_NE(a, b);
    PoolFree(a, kBig);
    EXPECT_EQ(PoolAllocate(kBig), a) << "the block given back is handed out again for its size";
    PoolFree(b, kBig);
    // Block b is free at this point but 32 bytes too short for this request.
    void* other = PoolAllocate(kOtherBig);
    EXPECT_NE(other, b) << "a block of another size is never handed out";
    PoolFree(other, kOtherBig);
    // Block a was handed out again above, so this is its second and final release.
    PoolFree(a, kBig);
    // Sizes beyond the few kept go back to the heap and are served from it, whole and usable.
    std::vector<std::pair<void*, std::size_t>> many;
    // Twenty different sizes, all held at once, so none of them can be served by a block freed
    // within this loop.
    for (std::size_t i = 1; i <= 20; ++i) many.emplace_back(PoolAllocate(kOtherBig + i * 16), kOtherBig + i * 16);
    for (auto [block, size] : many) {
        static_cast<char*>(block)[size - 1] = 1;
        PoolFree(block, size);
    }
}

TEST(BlockPoolTest, KeepRoomGrowsAListAheadOfNeedAndLeavesARoomyOneAlone) {
    struct Case {
        std::size_t size, capacity;
        bool grows;
    };
    // The room wanted is size + size / 2 + 64. A list of 100 needs 214, so a capacity of 400 is
    // enough; a list of 10 needs 79, so a capacity of 64 is not, even with 54 places free.
    for (const Case c : {Case{0, 0, true}, Case{100, 100, true}, Case{100, 400, false}, Case{10, 64, true}}) {
        SCOPED_TRACE(c.size);
        std::vector<int> list;
        list.reserve(c.capacity);
        list.resize(c.size);
        // Taken after the resize, so a changed address can only come from KeepRoom reallocating.
        const int* data = list.data();
        KeepRoom(list);
        EXPECT_GE(list.capacity(), c.size + c.size / 2 + 64);
        EXPECT_EQ(list.size(), c.size);
        if (!c.grows) {
            EXPECT_EQ(list.data(), data);
        }
        const std::size_t capacity = list.capacity();
        KeepRoom(list);
        EXPECT_EQ(list.capacity(), capacity) << "room made once is enough";
    }
}

}  // namespace
