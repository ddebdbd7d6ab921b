#pragma once
// The achievement cache: achievement progress and score posts waiting for
// the platform's achievement service, kept in the save area in
// "playerachievementcache.dat" so that none is lost between runs. The
// desktop has no such service (achievements are never available), so the
// cache only mirrors the file found at start and writes it back at
// shut-down.
//
// File layout, entries in list order with nothing around them: kind (i32
// little-endian: 1 progress, 2 and 3 scores), the name and one zero byte,
// the value's 32 bits (little-endian; a float's bits for progress).

#include <cstdint>
#include <string>
#include <vector>

// More entries than this are silently refused (the cache can reach 2,049).
constexpr int32_t ACHIEVEMENT_CACHE_LIMIT = 2048;

struct AchievementCacheEntry {
    int32_t kind;
    std::string name;
    uint32_t value;
};

// Whether the platform's achievement service can be used; false on the
// desktop, which gates the post built-ins and the worker.
bool Achievements_Available();
void Achievements_SetAvailable(bool available);

// Registration: the list emptied and filled from the file.
void AchievementCache_Init();
// Appends an entry (refused past the limit) and saves the file.
void AchievementCache_Add(int32_t kind, const char* name, uint32_t value);
// Writes the file; an empty cache writes nothing and leaves the old file.
void AchievementCache_Save();
// Reads the file when the cache is empty: every whole record is added, a
// record cut short ends the reading; the file is then rewritten once with
// what was read.
void AchievementCache_Load();
// The per-step worker: hands the oldest entry to the service and retries
// failed ones after 600 steps; idle while achievements are unavailable.
void AchievementCache_Tick();
// The service's answer for the entry handed over.
void AchievementCache_PostFinished(bool succeeded);

// The entries in list order, and the file image of a list.
std::vector<AchievementCacheEntry> AchievementCache_Entries();
std::vector<uint8_t> AchievementCache_Encode(const std::vector<AchievementCacheEntry>& entries);
// The whole records of a file image, in order; a record cut short ends it.
std::vector<AchievementCacheEntry> AchievementCache_Decode(const uint8_t* data, uint32_t size);
