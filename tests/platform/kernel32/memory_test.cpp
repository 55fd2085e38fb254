// Allocators: zeroing, sizes, reallocation keeping contents, heaps freeing their blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "win/kernel32.h"

namespace {

TEST(MemoryTest, GlobalAndLocalBlocksKeepSizeAndContent)
{
    for (auto alloc : {&GlobalAlloc, &LocalAlloc}) {
        auto* block = static_cast<BYTE*>(alloc(GMEM_ZEROINIT, 100));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalSize(block), 100u);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
        std::memset(block, 0xAB, 100);
        auto* grown = static_cast<BYTE*>(GlobalReAlloc(block, 200, GMEM_ZEROINIT));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(grown[99], 0xAB);
        EXPECT_EQ(grown[100], 0);
        EXPECT_EQ(GlobalLock(grown), grown);
        EXPECT_FALSE(GlobalUnlock(grown));
        EXPECT_EQ(GlobalFree(grown), nullptr);
    }
}

TEST(MemoryTest, ZeroedBlocksAreZeroAlsoWhereFreedBlocksWereWritten)
{
    // Small and large blocks, each allocated where a block of its size was written and freed.
    for (SIZE_T bytes : {SIZE_T(96), SIZE_T(579420)}) {
        SCOPED_TRACE(bytes);
        for (int round = 0; round < 3; ++round) {
            auto* dirty = static_cast<BYTE*>(GlobalAlloc(GMEM_MOVEABLE, bytes));
            ASSERT_NE(dirty, nullptr);
            std::memset(dirty, 0xCD, bytes);
            GlobalFree(dirty);
            auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(GlobalSize(block), bytes);
            SIZE_T nonZero = 0;
            for (SIZE_T i = 0; i < bytes; ++i) nonZero += block[i] != 0;
            EXPECT_EQ(nonZero, 0u);
            std::memset(block, 0xEF, bytes);
            GlobalFree(block);
        }
    }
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
    EXPECT_FALSE(HeapFree(heap, 0, a)) << "the old block is gone after reallocation";
    EXPECT_TRUE(HeapFree(heap, 0, c));
    EXPECT_TRUE(HeapDestroy(heap));  // frees b; the sanitizer build reports a leak otherwise
    EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
}

}  // namespace
