#include "runner/core/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runner/core/Bucket.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Mutex.h"
#include "runner/core/ReentrantLock.h"
#include "runner/core/CommandLineOptions.h"

// Under the address sanitizer, free pool cells are poisoned, so that a use
// of a cell after its free is reported like one of plain heap memory.
#if defined(__SANITIZE_ADDRESS__)
#define POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_SANITIZED 1
#endif
#endif
#ifdef POOL_SANITIZED
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Tracked-block header: eight 32-bit words directly before the pointer
// handed out; words 2 and 3 mark the block, word 1 holds the size.
constexpr uint32_t kHeaderBytes = 32;
constexpr uint32_t kTrackedMarkA = 0xDEADC0DE;
constexpr uint32_t kTrackedMarkB = 0xBAADB00B;
// Aligned blocks whose address moved: the distance (bit 31 set) in the word
// before, this marker in the word before that.
constexpr uint32_t kAlignedMark = 0x1234ABCD;
constexpr uint32_t kAlignedDistanceBit = 0x80000000u;

constexpr int kBlockTableInitialCapacity = 16;
constexpr uint32_t kLargestPooledSize = 512;
constexpr uint32_t kPageCellSize = 16384;

// The allocator's size classes, tried in this order.
constinit CBucket<8, 131072, 1> g_bucket8;
constinit CBucket<16, 262144, 1> g_bucket16;
constinit CBucket<32, 262144, 1> g_bucket32;
constinit CBucket<64, 524288, 1> g_bucket64;
constinit CBucket<128, 524288, 1> g_bucket128;
constinit CBucket<256, 1048576, 1> g_bucket256;
constinit CBucket<512, 2097152, 1> g_bucket512;
constinit CBucket<16384, 262144, 1> g_bucket16k;

struct SizeClass {
    uint32_t cellSize;
    CBucketBase* bucket;
    void* (*alloc)(bool clear);
};

template <typename Bucket, Bucket* pool>
void* AllocFrom(bool clear)
{
    return pool->Alloc(clear);
}

constexpr SizeClass kSizeClasses[] = {
    {8, &g_bucket8, AllocFrom<decltype(g_bucket8), &g_bucket8>},
    {16, &g_bucket16, AllocFrom<decltype(g_bucket16), &g_bucket16>},
    {32, &g_bucket32, AllocFrom<decltype(g_bucket32), &g_bucket32>},
    {64, &g_bucket64, AllocFrom<decltype(g_bucket64), &g_bucket64>},
    {128, &g_bucket128, AllocFrom<decltype(g_bucket128), &g_bucket128>},
    {256, &g_bucket256, AllocFrom<decltype(g_bucket256), &g_bucket256>},
    {512, &g_bucket512, AllocFrom<decltype(g_bucket512), &g_bucket512>},
    {16384, &g_bucket16k, AllocFrom<decltype(g_bucket16k), &g_bucket16k>},
};

// Sorted {first byte, last byte} pairs of every registered pool block.
struct BlockRange {
    uintptr_t first;
    uintptr_t last;
};
BlockRange* g_blockTable = nullptr;
int g_blockCount = 0;
int g_blockCapacity = 0;

uint32_t g_trackedBytes = 0;
uint32_t g_trackedBlocks = 0;
bool g_bucketsEnabled = false;
bool g_bucketsInitialised = false;
int g_memoryCorrupt = 0;
uint32_t g_checkedCells = 0;

// The value lock is made on first use, from whichever thread comes first
// (the language makes exactly one), and lives until the process ends:
// threads may still free values while static objects are being destroyed.
CMutex* ValueLock()
{
    static CMutex* const lock = new CMutex("MemoryManagerMutex");
    return lock;
}

// The allocator's lock: every allocation takes it (re-entrant: a grow
// allocates under it).
constinit CReentrantLock g_allocatorLock;

class AllocatorGuard {
public:
    AllocatorGuard() { g_allocatorLock.Lock(); }
    ~AllocatorGuard() { g_allocatorLock.Unlock(); }
    AllocatorGuard(const AllocatorGuard&) = delete;
    AllocatorGuard& operator=(const AllocatorGuard&) = delete;
};

uint32_t ReadWord(const void* p, ptrdiff_t offset)
{
    uint32_t word;
    std::memcpy(&word, static_cast<const char*>(p) + offset, sizeof word);
    return word;
}

void WriteWord(void* p, ptrdiff_t offset, uint32_t word)
{
    std::memcpy(static_cast<char*>(p) + offset, &word, sizeof word);
}

// Reads the words in front of a pointer that may not be ours at all (the
// last-resort path of a free hands over plain heap memory), so the read must
// not be reported as an overflow of a foreign block.
[[gnu::no_sanitize_address]] bool HasTrackedHeader(const void* p)
{
    const volatile uint32_t* words = static_cast<const volatile uint32_t*>(p);
    return words[-6] == kTrackedMarkA && words[-5] == kTrackedMarkB;
}

[[gnu::no_sanitize_address]] const void* AlignedRawBlock(const void* p)
{
    const volatile uint32_t* words = static_cast<const volatile uint32_t*>(p);
    uint32_t distance = words[-1];
    if ((distance & kAlignedDistanceBit) == 0 || words[-2] != kAlignedMark)
        return nullptr;
    return static_cast<const char*>(p) - (distance & ~kAlignedDistanceBit);
}

// The tracked block behind `p`, directly or through the aligned marker.
const void* TrackedBase(const void* p)
{
    if (p == nullptr)
        return nullptr;
    if (HasTrackedHeader(p))
        return p;
    const void* raw = AlignedRawBlock(p);
    if (raw != nullptr && HasTrackedHeader(raw))
        return raw;
    return nullptr;
}

void* AllocTracked(uint32_t size, bool clear)
{
    uint64_t total = uint64_t(size) + kHeaderBytes;
    if (total > UINT32_MAX - 1)
        return nullptr;
    // calloc skips the clearing of memory fresh from the system (large
    // blocks): such pages are zero already, and are not touched until used.
    char* raw = static_cast<char*>(clear ? std::calloc(1, size_t(total)) : std::malloc(size_t(total)));
    if (raw == nullptr)
        MemoryManager_OutOfMemory(size_t(total));
    WriteWord(raw, 0, 0);
    WriteWord(raw, 4, size);
    WriteWord(raw, 8, kTrackedMarkA);
    WriteWord(raw, 12, kTrackedMarkB);
    char* block = raw + kHeaderBytes;
    g_trackedBytes += size;
    g_trackedBlocks += 1;
    return block;
}

void FreeTracked(void* block)
{
    g_trackedBytes -= ReadWord(block, -28);
    g_trackedBlocks -= 1;
    std::free(static_cast<char*>(block) - kHeaderBytes);
}

void InitialiseBuckets()
{
    g_blockCapacity = kBlockTableInitialCapacity;
    g_blockTable = static_cast<BlockRange*>(std::malloc(sizeof(BlockRange) * size_t(g_blockCapacity)));
    if (g_blockTable == nullptr)
        MemoryManager_OutOfMemory(sizeof(BlockRange) * size_t(g_blockCapacity));
    g_blockCount = 0;
    for (const SizeClass& sizeClass : kSizeClasses)
        sizeClass.bucket->Init();
    g_bucketsInitialised = true;
}

// Old capacity of a block this manager handed out; 0 for a foreign pointer.
uint32_t BlockCapacity(void* p)
{
    if (CBucketBase* bucket = MemoryManager_FindBucket(p))
        return uint32_t(bucket->CellSize());
    if (HasTrackedHeader(p))
        return ReadWord(p, -28);
    return 0;
}

struct StaticInitialiser {
    StaticInitialiser() { MemoryManager_StaticInit(); }
};
StaticInitialiser g_staticInitialiser;

void NewHandler() { MemoryManager_OutOfMemory(0); }

}  // namespace

// ---- pools ----------------------------------------------------------------

void CBucketBase::Init()
{
    m_blocks = nullptr;
    m_freeList = nullptr;
    m_fresh = nullptr;
    m_freshLast = nullptr;
    m_used = 0;
}

namespace {

// The free-list link in a free cell's first word (cells are aligned to
// their size, at least 8). Free cells may be poisoned: only the allocator
// reaches into them, through these two.
[[gnu::no_sanitize_address]] void* ReadLink(const void* cell)
{
    return *static_cast<void* const volatile*>(cell);
}

[[gnu::no_sanitize_address]] void WriteLink(void* cell, void* link)
{
    *static_cast<void* volatile*>(cell) = link;
}

inline void PoisonCells([[maybe_unused]] void* cells, [[maybe_unused]] size_t bytes)
{
#ifdef POOL_SANITIZED
    ASAN_POISON_MEMORY_REGION(cells, bytes);
#endif
}

inline void UnpoisonCells([[maybe_unused]] void* cells, [[maybe_unused]] size_t bytes)
{
#ifdef POOL_SANITIZED
    ASAN_UNPOISON_MEMORY_REGION(cells, bytes);
#endif
}

// Debug builds fill a cell nobody has written yet, so that a read of memory
// nobody wrote shows a recognisable pattern. The fill is made as a cell is
// first handed out, not over the whole block when it is added: start-up
// adds large blocks of which it uses a few cells, and filling them all cost
// every process a pass over megabytes it never reads.
inline void FillFresh([[maybe_unused]] void* cell, [[maybe_unused]] size_t bytes)
{
#ifndef NDEBUG
    std::memset(cell, 0x78, bytes);
#endif
}

}  // namespace

void* CBucketBase::PopCell(int cellSize, bool clear)
{
    void* cell = m_freeList;
    bool fresh = false;
    if (cell != nullptr) {
        m_freeList = ReadLink(cell);
    } else {
        cell = m_fresh;
        m_fresh = m_fresh == m_freshLast ? nullptr : m_fresh - cellSize;
        fresh = true;
    }
    UnpoisonCells(cell, size_t(cellSize));
    m_freeCount -= 1;
    m_used += 1;
    if (clear)
        std::memset(cell, 0, size_t(cellSize));
    else if (fresh)
        FillFresh(cell, size_t(cellSize));
    return cell;
}

void CBucketBase::ReturnCell(void* cell, int cellSize)
{
    WriteLink(cell, m_freeList);
    PoisonCells(cell, size_t(cellSize));
    m_freeList = cell;
    m_freeCount += 1;
    m_used -= 1;
}

namespace {

// A pool block starts with two native words: the link to the next block
// and, for registered pools, the owning pool. The cells follow, aligned to
// their own size.
constexpr size_t kPoolBlockHeader = 2 * sizeof(void*);

uint8_t* NextPoolBlock(const uint8_t* block)
{
    uint8_t* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

}  // namespace

void CBucketBase::AddBlock(int cellSize, int blockSize, bool registered)
{
    if (!registered)
        MemoryManager_BlockHook();
    size_t total = size_t(blockSize) + size_t(cellSize) + kPoolBlockHeader;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(total));
    if (block == nullptr)
        MemoryManager_OutOfMemory(total);
    std::memcpy(block, &m_blocks, sizeof m_blocks);
    m_blocks = block;
    if (registered) {
        MemoryManager_RegisterBlock(uintptr_t(block), uintptr_t(block) + total - 1);
        CBucketBase* self = this;
        std::memcpy(block + sizeof(void*), &self, sizeof self);
    }
    uintptr_t first = (uintptr_t(block) + kPoolBlockHeader + uintptr_t(cellSize)) &
                      ~uintptr_t(cellSize - 1);
    int cells = blockSize / cellSize - 1;
    // Cells a previous block left uncarved go onto the free list first.
    while (m_fresh != nullptr) {
        uint8_t* cell = m_fresh;
        m_fresh = m_fresh == m_freshLast ? nullptr : m_fresh - cellSize;
        UnpoisonCells(cell, size_t(cellSize));
        FillFresh(cell, size_t(cellSize));
        WriteLink(cell, m_freeList);
        PoisonCells(cell, size_t(cellSize));
        m_freeList = cell;
    }
    m_freshLast = reinterpret_cast<uint8_t*>(first);
    m_fresh = m_freshLast + uintptr_t(cells - 1) * uintptr_t(cellSize);
    PoisonCells(m_freshLast, size_t(cells) * size_t(cellSize));
    m_freeCount += cells;
}

bool CBucketBase::OwnsCell(const void* cell, int blockSize) const
{
    uintptr_t address = uintptr_t(cell);
    for (const uint8_t* block = m_blocks; block != nullptr; block = NextPoolBlock(block)) {
        uintptr_t start = uintptr_t(block) + kPoolBlockHeader;
        if (address >= start && address < start + uintptr_t(blockSize))
            return true;
    }
    return false;
}

void CBucketBase::Check() {}

void CBucketBase::CheckCells(int blockSize)
{
    for (void* cell = m_freeList; cell != nullptr;) {
        if (!OwnsCell(cell, blockSize)) {
            MemoryManager_FlagCorruption(cell, blockSize, CellSize());
            if (MainConsole != nullptr)
                MainConsole->Output("Memory corruption: a free cell lies outside its pool\n");
            std::abort();
        }
        g_checkedCells += 1;
        cell = ReadLink(cell);
    }
}

// ---- allocator --------------------------------------------------------------

void* MemoryManager_BucketAlloc(uint32_t size, bool clear)
{
    if (!g_bucketsInitialised) {
        if (!g_bucketsEnabled)
            return nullptr;
        InitialiseBuckets();
    }
    if (size > kLargestPooledSize && size != kPageCellSize)
        return nullptr;
    for (const SizeClass& sizeClass : kSizeClasses) {
        if (sizeClass.cellSize >= size)
            return sizeClass.alloc(clear);
    }
    return nullptr;
}

void* MemoryManager_AllocBlock(uint32_t size, const char*, int, bool clear)
{
    AllocatorGuard guard;
    if (void* cell = MemoryManager_BucketAlloc(size, clear))
        return cell;
    return AllocTracked(size, clear);
}

void* MemoryManager_Alloc(uint32_t size, const char* file, int line, bool clear)
{
    if (size == 0)
        return nullptr;
    void* block = MemoryManager_AllocBlock(size, file, line, clear);
    if (block != nullptr)
        return block;
    char message[1024];
    std::snprintf(message, sizeof message,
                  "Memory allocation failed: Attempting to allocate %llu bytes\n",
                  static_cast<unsigned long long>(size));
    Error_Raise("%s", message);
    return nullptr;
}

void* MemoryManager_AllocAligned(uint32_t size, uint32_t alignment, const char* file, int line,
                                 bool clear)
{
    if (size == 0)
        return nullptr;
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    uint64_t padded = uint64_t(size) + alignment - 1;
    if (padded > UINT32_MAX)
        return nullptr;
    char* raw = static_cast<char*>(MemoryManager_AllocBlock(uint32_t(padded), file, line, false));
    if (raw == nullptr)
        return nullptr;
    uintptr_t aligned = (uintptr_t(raw) + alignment - 1) & ~uintptr_t(alignment - 1);
    char* result = reinterpret_cast<char*>(aligned);
    if (clear)
        std::memset(result, 0, size);
    AllocatorGuard guard;
    if (result != raw) {
        WriteWord(result, -4, uint32_t(result - raw) | kAlignedDistanceBit);
        WriteWord(result, -8, kAlignedMark);
    }
    return result;
}

CBucketBase* MemoryManager_FindBucket(const void* p)
{
    if (g_blockCount == 0)
        return nullptr;
    // Lower bound over the flat run {first0, last0, first1, last1, ...}.
    uintptr_t target = uintptr_t(p);
    const uintptr_t* words = reinterpret_cast<const uintptr_t*>(g_blockTable);
    int low = 0;
    int high = g_blockCount * 2;
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (words[middle] < target)
            low = middle + 1;
        else
            high = middle;
    }
    // Landing on a "last" word means p lies inside that block.
    if (low >= g_blockCount * 2 || (low & 1) == 0)
        return nullptr;
    const BlockRange& range = g_blockTable[low / 2];
    CBucketBase* owner;
    std::memcpy(&owner, reinterpret_cast<const void*>(range.first + 8), sizeof owner);
    return owner;
}

void MemoryManager_RegisterBlock(uintptr_t first, uintptr_t last)
{
    if (g_blockCount + 1 >= g_blockCapacity) {
        int capacity = g_blockCapacity * 3 / 2;
        void* grown = std::realloc(g_blockTable, sizeof(BlockRange) * size_t(capacity));
        if (grown == nullptr)
            MemoryManager_OutOfMemory(sizeof(BlockRange) * size_t(capacity));
        g_blockTable = static_cast<BlockRange*>(grown);
        g_blockCapacity = capacity;
    }
    BlockRange range{first, last};
    int at = 0;
    while (at < g_blockCount && g_blockTable[at].first <= range.first)
        ++at;
    std::memmove(g_blockTable + at + 1, g_blockTable + at,
                 sizeof(BlockRange) * size_t(g_blockCount - at));
    g_blockTable[at] = range;
    g_blockCount += 1;
}

void MemoryManager_Free(void* p)
{
    if (p == nullptr)
        return;
    AllocatorGuard guard;
    if (CBucketBase* bucket = MemoryManager_FindBucket(p)) {
        if (bucket->Free(p))
            return;
    }
    if (HasTrackedHeader(p)) {
        FreeTracked(p);
        return;
    }
    const void* raw = AlignedRawBlock(p);
    if (raw != nullptr && HasTrackedHeader(raw)) {
        FreeTracked(const_cast<void*>(raw));
        return;
    }
    std::free(p);
}

namespace {

// Storage that grows a little at a time gets room in proportion to its size:
// twice the block up to 64 MB, a quarter more beyond, where doubling would
// ask for memory nobody may use. Never more than a tracked block can hold.
constexpr uint32_t kRoomyDoublingLimit = 64u << 20;
constexpr uint32_t kRoomyLargest = UINT32_MAX - 2 * kHeaderBytes;

uint32_t RoomyBlockSize(uint32_t capacity, uint32_t size)
{
    const uint64_t extra = capacity < kRoomyDoublingLimit ? capacity : capacity / 4;
    const uint64_t roomy = std::min<uint64_t>(uint64_t(capacity) + extra, kRoomyLargest);
    return uint32_t(std::max<uint64_t>(roomy, size));
}

// A tracked block of `oldSize` bytes made `newSize` bytes in the process
// heap's own resize, which can extend it in place or move a large block's
// pages without copying them; the new part is zeroed. Null when the size
// does not fit a tracked block.
void* ResizeTracked(void* block, uint32_t oldSize, uint32_t newSize)
{
    const uint64_t total = uint64_t(newSize) + kHeaderBytes;
    if (total > UINT32_MAX - 1)
        return nullptr;
    char* raw = static_cast<char*>(std::realloc(static_cast<char*>(block) - kHeaderBytes, size_t(total)));
    if (raw == nullptr)
        MemoryManager_OutOfMemory(size_t(total));
    WriteWord(raw, 4, newSize);
    g_trackedBytes += newSize - oldSize;
    char* grown = raw + kHeaderBytes;
    std::memset(grown + oldSize, 0, newSize - oldSize);
    return grown;
}

// A block of at least `size` bytes holding what `p` held: `p` itself when it
// is large enough, else a zeroed block of `size` bytes, or of the roomy size
// for `roomy`, with the old contents.
void* GrowBlock(void* p, uint32_t size, bool roomy, const char* file, int line)
{
    if (p == nullptr)
        return MemoryManager_Alloc(size, file, line, true);
    AllocatorGuard guard;
    uint32_t capacity = BlockCapacity(p);
    if (capacity == 0) {
        if (MainConsole != nullptr)
            MainConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
        return nullptr;
    }
    if (capacity >= size)
        return p;
    const uint32_t grownSize = roomy ? RoomyBlockSize(capacity, size) : size;
    if (MemoryManager_FindBucket(p) == nullptr && HasTrackedHeader(p)) {
        if (void* grown = ResizeTracked(p, capacity, grownSize))
            return grown;
    }
    void* grown = MemoryManager_Alloc(grownSize, file, line, true);
    if (grown == nullptr)
        return nullptr;
    std::memcpy(grown, p, capacity);
    MemoryManager_Free(p);
    return grown;
}

}  // namespace

void* MemoryManager_Realloc(void* p, uint32_t size, const char* file, int line)
{
    return GrowBlock(p, size, false, file, line);
}

void* MemoryManager_Grow(void* p, uint32_t size, const char* file, int line)
{
    return GrowBlock(p, size, true, file, line);
}

bool MemoryManager_IsTracked(const void* p)
{
    if (p == nullptr)
        return false;
    AllocatorGuard guard;
    return TrackedBase(p) != nullptr;
}

uint32_t MemoryManager_Capacity(void* p)
{
    if (p == nullptr)
        return 0;
    AllocatorGuard guard;
    return BlockCapacity(p);
}

uint32_t MemoryManager_TrackedSize(const void* p)
{
    if (p == nullptr || !HasTrackedHeader(p))
        return 0;
    return ReadWord(p, -28);
}

// ---- locks, totals, start-up --------------------------------------------------

void MemoryManager_InitMutex() { ValueLock(); }

void MemoryManager_Lock() { ValueLock()->Lock(); }

void MemoryManager_Unlock() { ValueLock()->Unlock(); }

void MemoryManager_EnableBuckets()
{
    g_bucketsEnabled = true;
}

void MemoryManager_ReportTotal()
{
    unsigned long total = g_trackedBytes;
    OutputConsole->Output("Total memory used = %ld(0x%08lx) bytes\n", long(total), total);
}

uint32_t MemoryManager_TotalBytes() { return g_trackedBytes; }
uint32_t MemoryManager_TrackedBlocks() { return g_trackedBlocks; }

void MemoryManager_BeginLabel(const char*) {}
void MemoryManager_EndLabel() {}
void MemoryManager_BlockHook() {}
void MemoryManager_MainLoopHook() {}
void MemoryManager_FrameTick() {}
// Writes only to a memory trace stream, and this runner never opens one.
void MemoryManager_LogEvent(const char*, ...) {}

void MemoryManager_FlagCorruption(void*, int, int)
{
    if (g_memoryCorrupt == 0)
        g_memoryCorrupt = 1;
}

bool MemoryManager_CorruptionFlagged() { return g_memoryCorrupt != 0; }

void MemoryManager_StaticInit()
{
    std::set_new_handler(NewHandler);
    MemoryManager_EnableBuckets();
}

void MemoryManager_OutOfMemory(size_t size)
{
    if (!CommandLine_Options.headlessNoDialogs)
        Error_ShowOutOfMemory("Out of Memory!", "Fatal Memory Error");
    std::printf("Out of Memory allocating %zu bytes\n", size);
    std::fflush(stdout);
    std::_Exit(-1);
}
