// The allocator: size classes, tracked blocks, growth by reallocation (exact
// and roomy), aligned blocks, standalone pools and the out-of-memory paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "runner/core/Bucket.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefString.h"
#include "runner/run/CommandLine.h"

namespace {

// Passes this file and line as the allocation site and leaves the block uncleared unless asked.
void* Alloc(uint32_t size, bool clear = false) { return MemoryManager_Alloc(size, __FILE__, __LINE__, clear); }

// Reads the word-th 32-bit word of the 32 bytes just before a tracked block. memcpy avoids an
// unaligned or type-punned load. The next test shows word 0 as 0, word 1 as the size and words 2
// and 3 as fixed markers.
uint32_t HeaderWord(const void* block, int word)
{
    uint32_t value;
    std::memcpy(&value, static_cast<const char*>(block) - 32 + 4 * word, sizeof value);
    return value;
}

TEST(MemoryManagerTest, SizeZeroGivesNullWithoutAnError)
{
    ErrorsReturn errorsReturn;
    // A zero size gives null from both allocators and leaves Error_Occurred false, even with
    // clearing requested.
    EXPECT_EQ(MemoryManager_Alloc(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager_AllocAligned(0, 16, __FILE__, __LINE__, true), nullptr);
    EXPECT_FALSE(Error_Occurred);
}

TEST(MemoryManagerTest, SizesChooseThePoolOrATrackedBlock)
{
    struct Case {
        uint32_t size;
        int cellSize;  // 0: a tracked block
    };
    // Sizes up to 512 round up to a power-of-two cell of at least 8 bytes, for example 9 to 16 and
    // 257 to 512. Sizes 513 to 16383 become tracked blocks, exactly 16384 has its own pool, and
    // anything larger is tracked again.
    const Case cases[] = {
        {1, 8},      {8, 8},     {9, 16},    {17, 32},     {33, 64},    {65, 128},  {129, 256},
        {257, 512},  {512, 512}, {513, 0},   {16383, 0},   {16384, 16384}, {16385, 0}, {100000, 0},
    };
    for (const Case& c : cases) {
        void* block = Alloc(c.size);
        ASSERT_NE(block, nullptr);
        CBucketBase* bucket = MemoryManager_FindBucket(block);
        if (c.cellSize == 0) {
            EXPECT_EQ(bucket, nullptr) << c.size;
            EXPECT_TRUE(MemoryManager_IsTracked(block)) << c.size;
            EXPECT_EQ(MemoryManager_TrackedSize(block), c.size);
        } else {
            ASSERT_NE(bucket, nullptr) << c.size;
            EXPECT_EQ(bucket->CellSize(), c.cellSize) << c.size;
            EXPECT_FALSE(MemoryManager_IsTracked(block)) << c.size;
            // Cells are aligned to their own size.
            EXPECT_EQ(uintptr_t(block) % uintptr_t(c.cellSize), 0u) << c.size;
        }
        // Writing all of the requested bytes shows each block really holds its size before it is
        // freed.
        std::memset(block, 0xAB, c.size);
        MemoryManager_Free(block);
    }
}

TEST(MemoryManagerTest, TrackedBlocksCarryTheHeaderAndCountInTheTotals)
{
    // The totals are process-wide, so the test compares differences from these snapshots.
    uint32_t bytes = MemoryManager_TotalBytes();
    uint32_t blocks = MemoryManager_TrackedBlocks();
    void* block = Alloc(1000, true);
    EXPECT_EQ(HeaderWord(block, 0), 0u);
    EXPECT_EQ(HeaderWord(block, 1), 1000u);
    EXPECT_EQ(HeaderWord(block, 2), 0xDEADC0DEu);
    EXPECT_EQ(HeaderWord(block, 3), 0xBAADB00Bu);
    // A 1000-byte tracked block adds exactly 1000 to the byte total and one to the block count.
    // The header is not counted.
    EXPECT_EQ(MemoryManager_TotalBytes(), bytes + 1000);
    EXPECT_EQ(MemoryManager_TrackedBlocks(), blocks + 1);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(block)[i], 0) << i;
    MemoryManager_Free(block);
    EXPECT_EQ(MemoryManager_TotalBytes(), bytes);
    EXPECT_EQ(MemoryManager_TrackedBlocks(), blocks);
}

TEST(MemoryManagerTest, PoolAllocationsLeaveTheReportedTotalAlone)
{
    uint32_t bytes = MemoryManager_TotalBytes();
    std::vector<void*> cells;
    for (uint32_t size : {1u, 100u, 512u, 16384u})
        cells.push_back(Alloc(size));
    // Pool cells, even 16384-byte ones, leave the byte total unchanged.
    EXPECT_EQ(MemoryManager_TotalBytes(), bytes);

    testing::internal::CaptureStdout();
    MemoryManager_ReportTotal();
    std::string line = testing::internal::GetCapturedStdout();
    char expected[96];
    // ReportTotal prints the byte total in decimal and as eight hex digits.
    std::snprintf(expected, sizeof expected, "Total memory used = %u(0x%08x) bytes\n", bytes, bytes);
    EXPECT_EQ(line, expected);
    for (void* cell : cells)
        MemoryManager_Free(cell);
}

TEST(MemoryManagerTest, ReallocOnlyGrowsAndMovesWithZeroedTail)
{
    // 20 bytes lands in a 32-byte cell, so writing all 32 bytes stays inside it.
    auto* block = static_cast<unsigned char*>(Alloc(20));
    for (int i = 0; i < 32; ++i)
        block[i] = static_cast<unsigned char>(i + 1);

    EXPECT_EQ(MemoryManager_Realloc(block, 30, __FILE__, __LINE__), block);  // same 32-byte cell
    EXPECT_EQ(MemoryManager_Realloc(block, 4, __FILE__, __LINE__), block);   // never shrinks
    EXPECT_EQ(block[3], 4);

    // 40 bytes no longer fits the 32-byte cell, so the block moves to a 64-byte cell. All 32 bytes
    // of the old cell are carried over, not just the 20 requested, and bytes 32 to 39 come back
    // zero.
    auto* moved = static_cast<unsigned char*>(MemoryManager_Realloc(block, 40, __FILE__, __LINE__));
    ASSERT_NE(moved, block);
    EXPECT_EQ(MemoryManager_FindBucket(moved)->CellSize(), 64);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(moved[i], i + 1) << i;
    for (int i = 32; i < 40; ++i)
        EXPECT_EQ(moved[i], 0) << i;
    MemoryManager_Free(moved);

    // Realloc of null allocates a fresh block, zeroed over the full 700 bytes. Since 700 exceeds
    // 512, it is a tracked block.
    auto* fresh = static_cast<unsigned char*>(MemoryManager_Realloc(nullptr, 700, __FILE__, __LINE__));
    ASSERT_NE(fresh, nullptr);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(fresh[i], 0) << i;

    // A tracked block grown past its size keeps its contents, zeroes all of
    // the new part (the heap may hand back used memory) and counts its new
    // size in the totals, as one block.
    std::memset(fresh, 7, 700);
    const uint32_t bytesBefore = MemoryManager_TotalBytes();
    const uint32_t blocksBefore = MemoryManager_TrackedBlocks();
    auto* bigger = static_cast<unsigned char*>(MemoryManager_Realloc(fresh, 5000, __FILE__, __LINE__));
    EXPECT_EQ(bigger[699], 7);
    for (int i = 700; i < 5000; ++i)
        ASSERT_EQ(bigger[i], 0) << i;
    EXPECT_EQ(MemoryManager_TrackedSize(bigger), 5000u);
    // Growing from 700 to 5000 adds the 4300-byte difference to the totals. The block count is
    // unchanged because the block is replaced, not added.
    EXPECT_EQ(MemoryManager_TotalBytes(), bytesBefore + 4300u);
    EXPECT_EQ(MemoryManager_TrackedBlocks(), blocksBefore);
    MemoryManager_Free(bigger);
    // bytesBefore already included the 700-byte block, so freeing the 5000-byte block leaves 700
    // less than that snapshot.
    EXPECT_EQ(MemoryManager_TotalBytes(), bytesBefore - 700u);
}

TEST(MemoryManagerTest, ReallocPtrKeepsTheOldBlockWhenTheGrowFails)
{
    char* block = static_cast<char*>(Alloc(100));
    char* held = block;
    // ReallocPtr returns the new pointer and also stores it in the variable it was given. 100
    // bytes sat in a 128-byte cell, and 200 needs a 256-byte cell, so the block moves.
    EXPECT_EQ(MemoryManager_ReallocPtr(held, 200, __FILE__, __LINE__), held);
    EXPECT_NE(held, block);  // moved from the 128-byte pool

    // A foreign pointer cannot be grown: reported, null, variable untouched.
    char* foreign = static_cast<char*>(std::malloc(64));
    std::memset(foreign, 0, 64);
    // The pointer is neither the start of a pool cell nor a tracked block, so ReallocPtr prints
    // the message, returns null and leaves the variable unchanged.
    char* variable = foreign + 32;  // not the start of any block
    testing::internal::CaptureStdout();
    EXPECT_EQ(MemoryManager_ReallocPtr(variable, 500, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Why are we reallocing a block that we didn't alloc?!\n");
    EXPECT_EQ(variable, foreign + 32);
    std::free(foreign);
    MemoryManager_Free(held);
}

TEST(MemoryManagerTest, GrowLeavesRoomSoThatGrowingByOneRarelyMoves)
{
    // 100,000 growths by one 16-byte record, the way a script fills an
    // array: each growth keeps what was written and adds zeros.
    constexpr uint32_t kRecords = 100000;
    unsigned char* block = nullptr;
    int moves = 0;
    for (uint32_t n = 1; n <= kRecords; ++n) {
        // Each step asks for n records, or n × 16 bytes, up to 1,600,000 bytes. The byte just past
        // the previous records must already be zero.
        auto* grown = static_cast<unsigned char*>(MemoryManager_Grow(block, n * 16, __FILE__, __LINE__));
        ASSERT_NE(grown, nullptr);
        moves += grown != block ? 1 : 0;
        ASSERT_EQ(grown[(n - 1) * 16], 0) << n;
        grown[(n - 1) * 16] = static_cast<unsigned char>(n);
        block = grown;
    }
    // A block grown to the exact size moves on every growth once it leaves
    // the pools; room in proportion to the size makes the moves logarithmic.
    EXPECT_LE(moves, 40);
    for (uint32_t n = 1; n <= kRecords; ++n)
        ASSERT_EQ(block[(n - 1) * 16], static_cast<unsigned char>(n)) << n;
    // The tracked size may exceed the request, which is the spare room that keeps the move count
    // low.
    EXPECT_GE(MemoryManager_TrackedSize(block), kRecords * 16);
    // A size the block already holds leaves it in place.
    EXPECT_EQ(MemoryManager_Grow(block, 16, __FILE__, __LINE__), block);
    MemoryManager_Free(block);
}

TEST(MemoryManagerTest, AlignedBlocksAreAlignedAndFreedThroughTheMarker)
{
    struct Case {
        uint32_t size;
        uint32_t alignment;
        bool fromPool;
    };
    // Each pool case lands in a cell (8, 128 or 512 bytes) whose size is a multiple of its
    // alignment, so the cell's own alignment is enough. The other cases are tracked blocks,
    // including 1000 bytes aligned to 4096.
    const Case cases[] = {
        {1, 8, true}, {100, 64, true}, {300, 128, true}, {2000, 16, false}, {1000, 4096, false}, {40000, 256, false},
    };
    uint32_t bytes = MemoryManager_TotalBytes();
    for (const Case& c : cases) {
        auto* block = static_cast<unsigned char*>(
            MemoryManager_AllocAligned(c.size, c.alignment, __FILE__, __LINE__, true));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(uintptr_t(block) % c.alignment, 0u) << c.size;
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[c.size - 1], 0);
        EXPECT_EQ(MemoryManager_FindBucket(block) != nullptr, c.fromPool) << c.size;
        EXPECT_EQ(MemoryManager_IsTracked(block), !c.fromPool) << c.size;
        MemoryManager_Free(block);
    }
    // Freeing each aligned block returns the byte total exactly to its starting value.
    EXPECT_EQ(MemoryManager_TotalBytes(), bytes);
}

TEST(MemoryManagerTest, ForeignHeapMemoryIsFreedByTheHeap)
{
    void* foreign = std::calloc(1, 48);
    // Memory from calloc is neither tracked nor inside a pool, yet Free still takes it. Free also
    // accepts null.
    EXPECT_FALSE(MemoryManager_IsTracked(foreign));
    EXPECT_EQ(MemoryManager_FindBucket(foreign), nullptr);
    MemoryManager_Free(foreign);  // the sanitiser reports a leak if it was not
    MemoryManager_Free(nullptr);
}

TEST(MemoryManagerTest, ManyPoolBlocksAreFoundThroughTheBlockTable)
{
    // 15 cells per 16 KB block: 40 blocks need the table to grow past 16.
    std::vector<void*> cells;
    for (int i = 0; i < 600; ++i)
        cells.push_back(Alloc(16384));
    // Every one of the 600 cells must map back to a 16384-byte bucket.
    for (void* cell : cells) {
        CBucketBase* bucket = MemoryManager_FindBucket(cell);
        ASSERT_NE(bucket, nullptr);
        ASSERT_EQ(bucket->CellSize(), 16384);
    }
    for (void* cell : cells)
        MemoryManager_Free(cell);
}

TEST(MemoryManagerTest, AnUnservableRequestRaisesAnErrorAndGivesNull)
{
    ErrorsReturn errorsReturn;  // the raised error comes back here
    testing::internal::CaptureStdout();
    // 0xFFFFFFF0 is 4294967280, the number the error text must quote.
    EXPECT_EQ(Alloc(0xFFFFFFF0u), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Error_FatalShown);
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_NE(std::string(Error_Last->text).find("\nMemory allocation failed: Attempting to allocate 4294967280 bytes\n"),
              std::string::npos)
        << Error_Last->text;
    // The error flags are global, so they are cleared and Error_Shutdown is called so that later
    // tests start clean.
    Error_FatalShown = false;
    Error_Occurred = false;
    Error_Shutdown();
}

TEST(MemoryManagerDeathTest, ExhaustedHeapPrintsAndEndsTheRun)
{
    // Without a display the box is not shown and nothing blocks.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MemoryManager_OutOfMemory(123);
        },
        testing::ExitedWithCode(255), "^Out of Memory allocating 123 bytes");

    CommandLine_Options.headlessNoDialogs = true;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MemoryManager_OutOfMemory(7);
        },
        testing::ExitedWithCode(255), "^Out of Memory allocating 7 bytes");
    // headlessNoDialogs is a global option, so it is restored for the tests that follow.
    CommandLine_Options.headlessNoDialogs = false;
}

TEST(CBucketTest, StandalonePoolHandsOutItsNewestCellsAndRejectsForeignOnes)
{
    // A 1024-byte block of 16-byte cells would fit 64 cells, but this pool reports 63 per block.
    static CBucket<16, 1024, 0> pool;  // 63 cells per block
    EXPECT_EQ(pool.kCellsPerBlock, 63);
    char* first = static_cast<char*>(pool.Alloc(true));
    EXPECT_EQ(pool.FreeCount(), 62);
    EXPECT_EQ(pool.UsedCount(), 1);
    char* second = static_cast<char*>(pool.Alloc(false));
    // Cells are handed out from the highest address downward, each 16 bytes below the last.
    EXPECT_EQ(second, first - 16);  // highest cell first, then downward
    EXPECT_EQ(uintptr_t(first) % 16, 0u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(first[i], 0);
    // Alloc(true) zeroes its cell, while Alloc(false) leaves the fill pattern the pool wrote into
    // fresh cells.
    EXPECT_EQ(second[8], 0x78);  // fresh cells hold the fill pattern

    alignas(16) char outside[16];
    // Free returns false for memory outside the pool and leaves the used count at 2.
    EXPECT_FALSE(pool.Free(outside));
    EXPECT_EQ(pool.UsedCount(), 2);
    EXPECT_TRUE(pool.Free(first));
    EXPECT_TRUE(pool.Free(second));
    EXPECT_EQ(pool.UsedCount(), 0);
    EXPECT_EQ(pool.FreeCount(), 63);
    pool.Check();  // a sound free list passes
    EXPECT_FALSE(MemoryManager_CorruptionFlagged());
}

// A free list whose link leads outside the pool.
void CheckCorruptPool()
{
    static CBucket<16, 1024, 0> pool;
    // After Free, the cell's first pointer-sized bytes are overwritten with the address of a heap
    // block. This gives the free list a link that leads outside the pool, so Check must end the
    // program.
    void* cell = pool.Alloc(false);
    void* stray = std::calloc(1, 16);
    pool.Free(cell);
    std::memcpy(cell, &stray, sizeof stray);
    pool.Check();
}

TEST(CBucketDeathTest, ACorruptFreeListEndsTheProgram)
{
    EXPECT_DEATH(CheckCorruptPool(), "");
}

TEST(MemoryManagerTest, ValueLockIsReentrant)
{
    MemoryManager_InitMutex();
    // The same thread takes the lock twice without deadlocking, and it must unlock once for each
    // lock.
    MemoryManager_Lock();
    MemoryManager_Lock();
    MemoryManager_Unlock();
    MemoryManager_Unlock();
    SUCCEED();
}

}  // namespace
