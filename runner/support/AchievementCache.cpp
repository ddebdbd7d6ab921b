/*
 * The achievement cache is a persistent queue of achievement and score posts waiting to reach the
 * platform. `AchievementCache_Add` appends an entry and rewrites the cache file, and
 * `AchievementCache_Load` refills an empty list from that file. Each `AchievementCache_Tick` takes
 * the front entry, posts it and waits until `AchievementCache_PostFinished` reports the outcome. A
 * success drops the entry; a failure moves it to the back and pauses posting for `kBackOffSteps`
 * ticks. The tick and the finish report share the state under the cache mutex.
 */
#include "runner/support/AchievementCache.h"

#include <cstring>
#include <iterator>
#include <list>

#include "runner/core/MemoryManager.h"
#include "runner/core/Mutex.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

namespace {

constexpr const char* kCacheFile = "playerachievementcache.dat";
// A failure or an unknown kind leaves the cache in `BackingOff`; counting this down to zero takes
// 600 ticks, and one more tick returns it to `Idle`.
constexpr int32_t kBackOffSteps = 600;

enum class CacheWorker { Idle, Waiting, Done, Failed, BackingOff };

struct AchievementCacheState {
    std::list<AchievementCacheEntry> entries;
    bool dirty = false;
    CMutex mutex{"comsachievementcache"};
    CacheWorker worker = CacheWorker::Idle;
    // A `std::list` iterator stays valid across `push_back` and `splice`, so the entry being
    // posted can be held from one tick to the next. It is meaningful only while `hasInFlight` is
    // true.
    std::list<AchievementCacheEntry>::iterator inFlight;
    bool hasInFlight = false;
    int32_t backOff = 0;
};

// The state is built on first use, so it exists before any call, including
// `AchievementCache_Init`.
AchievementCacheState& Cache()
{
    static AchievementCacheState state;
    return state;
}

bool g_achievementsAvailable = false;

// Words are written low byte first: for example, kind 1 becomes 01 00 00 00.
void PutCacheWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(word >> shift));
}

uint32_t CacheWordAt(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

bool CacheAppend(int32_t kind, const char* name, uint32_t value)
{
    AchievementCacheState& cache = Cache();
    // The check is made before the append, so the list stops growing once it is past
    // `ACHIEVEMENT_CACHE_LIMIT` and later entries are dropped with `false`.
    if (int64_t(cache.entries.size()) > ACHIEVEMENT_CACHE_LIMIT)
        return false;
    // A null name is stored as an empty string.
    cache.entries.push_back({kind, name != nullptr ? name : "", value});
    cache.dirty = true;
    return true;
}

void CacheRemove(std::list<AchievementCacheEntry>::iterator entry)
{
    Cache().entries.erase(entry);
    // Every removal rewrites the file, so a posted entry is not sent again by a later run.
    AchievementCache_Save();
}

// The platform's post operations: the desktop has none.
void PlatformPostAchievement(const std::string&, uint32_t) {}
void PlatformPostScore(const std::string&, uint32_t) {}

}  // namespace

bool Achievements_Available() { return g_achievementsAvailable; }
void Achievements_SetAvailable(bool available) { g_achievementsAvailable = available; }

void AchievementCache_Init()
{
    AchievementCacheState& cache = Cache();
    cache.entries.clear();
    cache.dirty = false;
    cache.worker = CacheWorker::Idle;
    cache.hasInFlight = false;
    cache.backOff = 0;
    AchievementCache_Load();
}

void AchievementCache_Add(int32_t kind, const char* name, uint32_t value)
{
    if (CacheAppend(kind, name, value))
        AchievementCache_Save();
}

// Each record is a 4-byte kind, the name's bytes with a closing zero, then a 4-byte value. The
// name "ab" therefore gives an 11-byte record.
std::vector<uint8_t> AchievementCache_Encode(const std::vector<AchievementCacheEntry>& entries)
{
    std::vector<uint8_t> out;
    for (const AchievementCacheEntry& entry : entries) {
        PutCacheWord(out, uint32_t(entry.kind));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        PutCacheWord(out, entry.value);
    }
    return out;
}

std::vector<AchievementCacheEntry> AchievementCache_Decode(const uint8_t* data, uint32_t size)
{
    std::vector<AchievementCacheEntry> entries;
    uint32_t at = 0;
    while (data != nullptr && at < size) {
        if (size - at < 4)
            break;
        const uint8_t* name = data + at + 4;
        // The search for the name's zero stays inside the buffer; a name without one ends
        // decoding.
        const void* end = std::memchr(name, 0, size - at - 4);
        if (end == nullptr)
            break;
        const uint32_t nameLength = uint32_t(static_cast<const uint8_t*>(end) - name);
        // `memchr` found the zero within the remaining bytes, so this subtraction cannot wrap.
        // Fewer than 4 bytes left for the value means a cut-off last record, which is dropped.
        if (size - at - 4 - nameLength - 1 < 4)
            break;
        entries.push_back({int32_t(CacheWordAt(data + at)), std::string(reinterpret_cast<const char*>(name), nameLength),
                           CacheWordAt(name + nameLength + 1)});
        at += 4 + nameLength + 1 + 4;
    }
    return entries;
}

std::vector<AchievementCacheEntry> AchievementCache_Entries()
{
    const std::list<AchievementCacheEntry>& list = Cache().entries;
    // Callers get a copy, so they may keep it while the list changes.
    return std::vector<AchievementCacheEntry>(list.begin(), list.end());
}

void AchievementCache_Save()
{
    AchievementCacheState& cache = Cache();
    // An empty list writes nothing; `dirty` is cleared either way.
    if (!cache.entries.empty()) {
        const std::vector<uint8_t> bytes = AchievementCache_Encode(AchievementCache_Entries());
        LoadSave_WriteFile(kCacheFile, bytes.data(), bytes.size());
    }
    cache.dirty = false;
}

void AchievementCache_Load()
{
    // Loading only fills an empty list, so entries added earlier in the run are not doubled by the
    // file's copies.
    if (!Cache().entries.empty())
        return;
    // Quietly: a run whose save area is not known yet has no cache to read.
    const std::string path = SaveSandbox_WritePathQuiet(kCacheFile);
    uint32_t size = 0;
    char* data = path.empty() ? nullptr : LoadSave_LoadWholeFile(path.c_str(), &size);
    if (data == nullptr)
        return;
    bool added = false;
    for (const AchievementCacheEntry& entry : AchievementCache_Decode(reinterpret_cast<const uint8_t*>(data), size))
        added = CacheAppend(entry.kind, entry.name.c_str(), entry.value) || added;
    MemoryManager_Free(data);
    // Adding saves the cache: the file is left holding what was read, a
    // record cut short dropped. Written once rather than once per entry.
    if (added)
        AchievementCache_Save();
}

void AchievementCache_Tick()
{
    AchievementCacheState& cache = Cache();
    // Nothing is posted while achievements are unavailable or the queue is empty; the state
    // machine waits where it is.
    if (!Achievements_Available() || cache.entries.empty())
        return;
    cache.mutex.Lock();
    switch (cache.worker) {
    case CacheWorker::Idle: {
        // Posting always starts from the front of the list, and a failed entry moved to the back
        // lets the others go first.
        cache.inFlight = cache.entries.begin();
        cache.hasInFlight = true;
        cache.worker = CacheWorker::Waiting;
        const AchievementCacheEntry& entry = *cache.inFlight;
        if (entry.kind == 1) {
            PlatformPostAchievement(entry.name, entry.value);
        } else if (entry.kind == 2 || entry.kind == 3) {
            PlatformPostScore(entry.name, entry.value);
        } else {
            cache.hasInFlight = false;
            CacheRemove(cache.inFlight);
            cache.backOff = kBackOffSteps;
            cache.worker = CacheWorker::BackingOff;
        }
        break;
    }
    case CacheWorker::Waiting:
        break;
    case CacheWorker::Done:
        // A success removes the posted entry and saves the file; the next tick posts the new
        // front.
        if (cache.hasInFlight)
            CacheRemove(cache.inFlight);
        cache.hasInFlight = false;
        cache.worker = CacheWorker::Idle;
        break;
    case CacheWorker::Failed:
        cache.backOff = kBackOffSteps;
        cache.worker = CacheWorker::BackingOff;
        if (cache.hasInFlight) {
            // `splice` moves the failed entry to the end without copying it, and the file is
            // rewritten in the new order.
            cache.entries.splice(cache.entries.end(), cache.entries, cache.inFlight);
            AchievementCache_Save();
        }
        cache.hasInFlight = false;
        break;
    case CacheWorker::BackingOff:
        if (cache.backOff > 0)
            --cache.backOff;
        else
            cache.worker = CacheWorker::Idle;
        break;
    }
    cache.mutex.Unlock();
}

void AchievementCache_PostFinished(bool succeeded)
{
    AchievementCacheState& cache = Cache();
    cache.mutex.Lock();
    // Only a post that is being waited on takes the result, so a late or repeated report in any
    // other state is ignored.
    if (cache.worker == CacheWorker::Waiting)
        cache.worker = succeeded ? CacheWorker::Done : CacheWorker::Failed;
    cache.mutex.Unlock();
}
