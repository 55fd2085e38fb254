// Allocators: zeroing, sizes, reallocation keeping contents, heaps freeing their blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "win/kernel32.h"

namespace {

// Exercises the global, local and private heap allocators by filling blocks with known bytes and
// checking what survives resizing, what is zeroed and which sizes are reported. Blocks from
// LocalAlloc are resized, measured and freed with the Global calls, so the two families have to
// share one kind of block. The tests use no sandbox, as they touch no files.
TEST(MemoryTest, GlobalAndLocalBlocksKeepSizeAndContent)
{
    for (auto alloc : {&GlobalAlloc, &LocalAlloc}) {
        auto* block = static_cast<BYTE*>(alloc(GMEM_ZEROINIT, 100));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalSize(block), 100u);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
        std::memset(block, 0xAB, 100);
        // The zeroing flag covers only the added part: bytes 0 to 99 keep 0xAB, and 100 to 199
        // must be 0. The two checks below sit on either side of that border.
        auto* grown = static_cast<BYTE*>(GlobalReAlloc(block, 200, GMEM_ZEROINIT));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(grown[99], 0xAB);
        EXPECT_EQ(grown[100], 0);
        EXPECT_EQ(GlobalLock(grown), grown);
        // FALSE is the normal answer here: it says that no lock is left on the block, not that the
        // call failed.
        EXPECT_FALSE(GlobalUnlock(grown));
        // GlobalFree returns null on success and would return the handle on failure.
        EXPECT_EQ(GlobalFree(grown), nullptr);
    }
}

TEST(MemoryTest, ZeroedBlocksAreZeroAlsoWhereFreedBlocksWereWritten)
{
    // Small and large blocks, each allocated where a block of its size was written and freed.
    for (SIZE_T bytes : {SIZE_T(96), SIZE_T(579420)}) {
        SCOPED_TRACE(bytes);
        for (int round = 0; round < 3; ++round) {
            // The result is used as a pointer without GlobalLock, so even a block asked for as
            // moveable has to be directly addressable.
            auto* dirty = static_cast<BYTE*>(GlobalAlloc(GMEM_MOVEABLE, bytes));
            ASSERT_NE(dirty, nullptr);
            std::memset(dirty, 0xCD, bytes);
            GlobalFree(dirty);
            auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(GlobalSize(block), bytes);
            SIZE_T nonZero = 0;
            // Counts the bad bytes instead of asserting on each one, so a failure gives one line
            // and not up to 579420.
            for (SIZE_T i = 0; i < bytes; ++i) nonZero += block[i] != 0;
            EXPECT_EQ(nonZero, 0u);
            // Leaves the block dirty again, so the next round may also be handed memory with old
            // bytes in it.
            std::memset(block, 0xEF, bytes);
            GlobalFree(block);
        }
    }
}

TEST(MemoryTest, ReallocationKeepsContentAcrossSmallAndLargeZeroedBlocks)
{
    // Growing zeroes the new part, shrinking keeps the front; large zeroed blocks are made
    // differently from small ones, so every pair of the two kinds is walked.
    struct Case {
        SIZE_T from, to;
    };
    for (const Case& c : {Case{64, 300000}, Case{300000, 600000}, Case{600000, 200}, Case{200000, 140000}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_ZEROINIT, c.from));
        ASSERT_NE(block, nullptr);
        // The pattern repeats only every 256 bytes, so content moved by a small offset shows up:
        // index 0 holds 1, index 1 holds 8, and index 37 holds 260 cut to a byte, which is 4.
        for (SIZE_T i = 0; i < c.from; ++i) block[i] = static_cast<BYTE>(i * 7 + 1);
        auto* moved = static_cast<BYTE*>(GlobalReAlloc(block, c.to, GMEM_ZEROINIT));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(GlobalSize(moved), c.to);
        SIZE_T wrong = 0;
        // For 300000 to 600000 the first half must hold the pattern and the rest zeros; for 600000
        // to 200 only the 200 bytes kept are compared.
        for (SIZE_T i = 0; i < c.to; ++i) wrong += moved[i] != (i < c.from ? static_cast<BYTE>(i * 7 + 1) : 0);
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(GlobalLock(moved), moved);
        EXPECT_FALSE(GlobalUnlock(moved));
        EXPECT_EQ(GlobalFree(moved), nullptr);
    }
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
    auto* big = static_cast<BYTE*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 235000));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big[0] | big[234999], 0);
    // Writes the last byte of the large block, which must be usable to its very end. The block is
    // then left to HeapDestroy.
    big[234999] = 1;
    EXPECT_EQ(HeapSize(heap, 0, big), 235000u);
    EXPECT_TRUE(HeapDestroy(heap));
}

TEST(MemoryTest, PrivateHeapFreesItsBlocksWhenDestroyed)
{
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
    void* a = HeapAlloc(heap, HEAP_ZERO_MEMORY, 64);
    void* b = HeapAlloc(heap, 0, 1 << 20);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(HeapSize(heap, 0, a), 64u);
    void* c = HeapReAlloc(heap, 0, a, 128);
    ASSERT_NE(c, nullptr);
    // Depends on HeapReAlloc returning a new address. Had the block grown in place, both pointers
    // would be equal and this call would free the live block.
    EXPECT_FALSE(HeapFree(heap, 0, a)) << "the old block is gone after reallocation";
    EXPECT_TRUE(HeapFree(heap, 0, c));
    EXPECT_TRUE(HeapDestroy(heap));  // frees b; the sanitizer build reports a leak otherwise
    // The process heap is shared by the whole program, so a request to destroy it is refused.
    EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
}

}  // namespace
