// A stand-in for the platform service library, built only for the tests:
// the eleven entry points the runner looks up, a client that hands out
// service objects, and control entry points (SteamDouble_*) that tests
// reach with dlsym. Callbacks and call results queued from any thread are
// delivered only inside SteamAPI_RunCallbacks, as the real library does.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "runner/net/SteamApi.h"
#include "runner/net/SteamRemoteStorageApi.h"
#include "runner/net/SteamScreenshotsApi.h"
#include "runner/net/SteamUGCApi.h"
#include "runner/net/SteamUserStatsApi.h"

namespace {

// One pending delivery. A nonzero number marks a callback, which goes to every registered handler
// of that number. Number 0 marks a call result, which goes to the single handler registered for
// its call handle. SteamAPI_RunCallbacks tells the two apart by testing number.
struct Queued {
    int number = 0;            // callback number; 0 for a call result
    SteamAPICall_t call = 0;   // call handle of a call result
    // Only call-result handlers receive this flag through Run; callback handlers get the data
    // alone.
    bool ioFailure = false;
    int passesLeft = 0;        // RunCallbacks passes to wait before delivery
    // A byte copy of the answer struct, made when it is queued. Run gets a pointer to its first
    // byte. It is empty when a test posts no data.
    std::vector<char> data;
};

// Taken around the queue, the handler lists, the call log and the answer counters. It is never
// held while a handler runs, so handlers may queue more items or change registrations without
// deadlocking.
std::mutex g_lock;
// Pending deliveries in the order they were queued; each RunCallbacks pass delivers the due ones
// in that same order.
std::vector<Queued> g_queue;
// Registering the same handler twice adds it twice and gives it two deliveries. Unregistering
// removes every copy.
std::vector<CCallbackBase*> g_callbacks;
// One handler per call handle; a second registration for the same call replaces the first. The
// entry is erased when its result is delivered.
std::map<SteamAPICall_t, CCallbackBase*> g_callResults;
// What SteamAPI_InitSafe reports and stores; SteamAPI_Init ignores it.
bool g_initSafeResult = true;
// Set by a successful init and cleared by shutdown; SteamClient returns null while it is false.
bool g_initialised = false;
// Counts every shutdown call, repeated ones included, for SteamDouble_ShutdownCount.
int g_shutdowns = 0;
// Set through the client's SetWarningMessageHook; SteamDouble_Warn calls it with a first argument
// of 1.
SteamAPIWarningMessageHook_t g_hook = nullptr;
// Distinct addresses for the service objects the double does not serve.
char g_services[20];

// Returns the address of byte `index` of g_services as a T*, so each unserved interface gets its
// own non-null pointer. The client uses indices from 3 to 19, inside the 20 bytes.
template <class T>
T* Service(int index)
{
    return reinterpret_cast<T*>(&g_services[index]);
}

// Every service call the runner made, one line each, for the tests to read.
std::string g_calls;
// Copied into passesLeft of every item that Answer_ or Post_ queues. Items from
// SteamDouble_PostCallback and SteamDouble_CompleteCall start at 0 and are due on the next pass.
int g_answerDelay = 0;
// Only Answer_ counts this down; callbacks queued by Post_ never carry a failure.
int g_failAnswers = 0;  // the next answers of calls come with an I/O failure
// Handles start at 100 and rise by one per answer across all services. Every issued handle is
// therefore distinct and nonzero, and 0 is left to mean a refused call.
SteamAPICall_t g_nextCall = 100;

// Appends under the lock, so lines recorded from different threads never interleave.
void Record(const std::string& line)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls += line;
    g_calls += '\n';
}

// Queues the answer of call `call`, due after the scripted delay.
template <class Answer>
SteamAPICall_t Answer_(const Answer& answer, bool ioFailure = false)
{
    // The answer is copied before the lock is taken, so only the queue and the counters are
    // touched under it.
    Queued item;
    item.data.assign(reinterpret_cast<const char*>(&answer), reinterpret_cast<const char*>(&answer) + sizeof answer);
    std::lock_guard<std::mutex> hold(g_lock);
    // Either the caller's flag or a pending scripted failure marks the answer. Each answer uses up
    // one scripted failure, even when the caller already asked for one. Example: after
    // SteamDouble_FailNextAnswers(2), the next two answers fail and the third does not.
    item.ioFailure = ioFailure || g_failAnswers > 0;
    g_failAnswers = std::max(0, g_failAnswers - 1);
    // The handle is taken under the lock, so calls from different threads get distinct handles.
    item.call = g_nextCall++;
    item.passesLeft = g_answerDelay;
    g_queue.push_back(std::move(item));
    // The handle is read back while the lock is still held, because another thread could push an
    // item once it is released.
    return g_queue.back().call;
}

// Reported by BLoggedOn and switched by SteamDouble_SetLoggedOn.
bool g_loggedOn = true;
bool g_overlayEnabled = true;
// Reported by GetAppID and written into stats callbacks, item details, subscription and install
// notices and download answers. No control entry point changes it.
AppId_t g_appId = 480;
// Interfaces whose version text starts with this are not handed out.
std::string g_withheld;

// Answers the login state from g_loggedOn and always gives the same user id.
class DoubleUser final : public ISteamUser {
public:
    bool BLoggedOn() override { return g_loggedOn; }
    CSteamID GetSteamID() override { return 76561197960287930ull; }
};

// Reports the app id and overlay switch from the globals that the control entry points set.
class DoubleUtils final : public ISteamUtils {
public:
    AppId_t GetAppID() override { return g_appId; }
    bool IsOverlayEnabled() override { return g_overlayEnabled; }
};

// The cloud: plain files in a folder the test names; what is persisted and
// how the shares and publishes are answered are scripted.
struct ShareScript {
    // The defaults answer a share with success and no I/O failure.
    int32_t result = k_EResultOK;
    bool ioFailure = false;
};

// Keeps cloud files as real files in `folder` and counts their bytes against `quota`. It tracks
// separately which names are marked persisted. Share, publish and download calls are answered
// through the queue.
class DoubleRemoteStorage final : public ISteamRemoteStorage {
public:
    // Set by SteamDouble_SetCloud. While it is empty, names resolve against the working directory.
    std::filesystem::path folder;
    // The quota in bytes, 1048576 until a test sets it. FileWrite refuses any write that would
    // take the folder's total past it.
    uint64_t quota = 1 << 20;
    bool accountEnabled = true;
    bool appEnabled = true;
    // FileWrite adds names here; FileForget and FileDelete remove them. A file stays on disk after
    // FileForget, so a file can exist without being marked.
    std::set<std::string> persisted;
    // Scripted share answers by name; SteamDouble_SetCloud clears them.
    std::map<std::string, ShareScript> shares;
    // The result of every publish answer until it is scripted again.
    int32_t publishResult = k_EResultOK;

    // Refuses an unsafe name, a negative size or a write over quota before touching disk. The
    // quota check subtracts the file's old size, since the write replaces it. Example: with quota
    // 100, a folder of 60 bytes and an old file of 20, a write of 60 gives 60 - 20 + 60 = 100 and
    // is allowed, while 61 is refused.
    bool FileWrite(const char* name, const void* data, int32_t size) override
    {
        Record("FileWrite " + std::string(name) + " " + std::to_string(size));
        // Plain is tested first, so an unsafe name is never turned into a path.
        const uint64_t old = Plain(name) && std::filesystem::exists(Path(name)) ? Size(name) : 0;
        if (!Plain(name) || size < 0 || Used() - old + uint64_t(size) > quota)
            return false;
        FILE* file = fopen(Path(name).c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool ok = fwrite(data, 1, size_t(size), file) == size_t(size);
        fclose(file);
        // The name is marked persisted as soon as the file opened, before the outcome of the write
        // is known.
        persisted.insert(name);
        return ok;
    }
    // Reads at most `size` bytes and returns how many arrived. An unsafe or missing name gives 0,
    // the same as an empty file.
    int32_t FileRead(const char* name, void* data, int32_t size) override
    {
        Record("FileRead " + std::string(name) + " " + std::to_string(size));
        FILE* file = Plain(name) ? fopen(Path(name).c_str(), "rb") : nullptr;
        if (file == nullptr)
            return 0;
        const size_t got = fread(data, 1, size_t(size), file);
        fclose(file);
        return int32_t(got);
    }
    // Drops only the persisted mark; the file stays on disk and still counts against the quota.
    // Returns false when the name was not marked.
    bool FileForget(const char* name) override
    {
        Record("FileForget " + std::string(name));
        return persisted.erase(name) != 0;
    }
    // The mark is cleared even if the removal then fails. True comes back only when a file was
    // actually removed.
    bool FileDelete(const char* name) override
    {
        Record("FileDelete " + std::string(name));
        persisted.erase(name);
        std::error_code error;
        return Plain(name) && std::filesystem::remove(Path(name), error);
    }
    // Answers with the scripted result for this name, a file handle of 7 and the name, cut short
    // by snprintf if it does not fit.
    SteamAPICall_t FileShare(const char* name) override
    {
        Record("FileShare " + std::string(name));
        // operator[] inserts a default script for an unknown name, so an unscripted share
        // succeeds.
        const ShareScript script = shares[name];
        RemoteStorageFileShareResult_t answer{};
        answer.result = script.result;
        answer.file = 7;
        snprintf(answer.filename, sizeof answer.filename, "%s", name);
        return Answer_(answer, script.ioFailure);
    }
    // Always accepts; the platforms are recorded but not kept.
    bool SetSyncPlatforms(const char* name, int32_t platforms) override
    {
        Record("SetSyncPlatforms " + std::string(name) + " " + std::to_string(platforms));
        return true;
    }
    bool FileExists(const char* name) override { return Plain(name) && std::filesystem::exists(Path(name)); }
    bool FilePersisted(const char* name) override { return persisted.count(name) != 0; }
    // Gives 0 for a missing file as well as for an empty one.
    int32_t GetFileSize(const char* name) override { return FileExists(name) ? int32_t(Size(name)) : 0; }
    // `available` is the quota minus the bytes now in the folder, so files placed there by a test
    // count as well.
    bool GetQuota(uint64_t* total, uint64_t* available) override
    {
        *total = quota;
        *available = quota - Used();
        return true;
    }
    bool IsCloudEnabledForAccount() override { return accountEnabled; }
    bool IsCloudEnabledForApp() override { return appEnabled; }
    // Records every argument joined by |, with - for null tags, and answers with the scripted
    // result and published id 9001.
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, AppId_t app, const char* title,
                                       const char* description, int32_t visibility, SteamParamStringArray_t* tags,
                                       int32_t type) override
    {
        Record("PublishWorkshopFile " + std::string(file) + "|" + preview + "|" + std::to_string(app) + "|" + title +
               "|" + description + "|" + std::to_string(visibility) + "|" + (tags == nullptr ? "-" : "tags") + "|" +
               std::to_string(type));
        RemoteStoragePublishFileResult_t answer{};
        answer.result = publishResult;
        answer.publishedFileId = 9001;
        return Answer_(answer);
    }
    // Answers any content handle with success, echoing the handle as the file, along with the
    // current app id, a size of 5 and a fixed file name. Nothing is written to `location`.
    SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) override
    {
        Record("UGCDownloadToLocation " + std::to_string(content) + " " + location + " " + std::to_string(priority));
        RemoteStorageDownloadUGCResult_t answer{};
        answer.result = k_EResultOK;
        answer.file = content;
        answer.appID = g_appId;
        answer.sizeInBytes = 5;
        snprintf(answer.fileName, sizeof answer.fileName, "%s", "original.dat");
        return Answer_(answer);
    }

private:
    // Cloud names are plain file names: nothing outside the folder.
    static bool Plain(const char* name)
    {
        // Null becomes an empty text, which the next line refuses.
        const std::string text = name != nullptr ? name : "";
        // Refuses a slash and the two dot names, so folder / name stays directly inside folder.
        // Example: "save.dat" passes, while "a/b", ".." and "" do not.
        return !text.empty() && text.find('/') == std::string::npos && text != "." && text != "..";
    }
    // Joins the name under folder; callers check Plain first.
    std::filesystem::path Path(const char* name) const { return folder / name; }
    // Returns 0 when the file is missing or unreadable, so callers need no error path.
    uint64_t Size(const char* name) const
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(Path(name), error);
        return error ? 0 : uint64_t(size);
    }
    // Sums the sizes of the entries directly in folder. A missing folder yields 0, because the
    // iterator is built with an error code and is then empty.
    uint64_t Used() const
    {
        uint64_t used = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            used += entry.file_size(error);
        return used;
    }
};

// A callback due after the scripted delay.
template <class Answer>
void Post_(const Answer& answer)
{
    // Unlike Answer_, a callback gets no call handle and no failure flag. Its number comes from
    // the answer type's k_iCallback, and every handler registered for that number receives it.
    Queued item;
    item.data.assign(reinterpret_cast<const char*>(&answer), reinterpret_cast<const char*>(&answer) + sizeof answer);
    item.number = Answer::k_iCallback;
    std::lock_guard<std::mutex> hold(g_lock);
    // Posted callbacks wait the same scripted delay as call answers.
    item.passesLeft = g_answerDelay;
    g_queue.push_back(std::move(item));
}

std::string Number(double x)
{
    char text[64];
    snprintf(text, sizeof text, "%.9g", x);
    return text;
}

// The user's stats in memory, with a fixed set of known names: the integer
// stat "wins", the float stat "distance", the average-rate stat "speed",
// the unlocked achievement "ACH_WIN" and the locked "ACH_LOSE".
class DoubleUserStats final : public ISteamUserStats {
public:
    // Each of these maps holds the only names that can be read or set, because Set never adds a
    // name.
    std::map<std::string, int32_t> ints{{"wins", 0}};
    std::map<std::string, float> floats{{"distance", 0.0f}};
    // Rates are read through the float GetStat but changed only by UpdateAvgRateStat; the float
    // SetStat touches `floats` alone.
    std::map<std::string, float> rates{{"speed", 0.0f}};
    std::map<std::string, bool> achievements{{"ACH_WIN", true}, {"ACH_LOSE", false}};
    // The result carried by the UserStatsReceived_t callback that RequestCurrentStats posts.
    int32_t receivedResult = k_EResultOK;
    // When false, RequestCurrentStats returns false and posts nothing; storeAccepted does the same
    // for StoreStats.
    bool requestAccepted = true;
    bool storeAccepted = true;
    int32_t storedResult = k_EResultOK;

    bool RequestCurrentStats() override
    {
        Record("RequestCurrentStats");
        if (requestAccepted)
            Post_(UserStatsReceived_t{g_appId, receivedResult, 1});
        return requestAccepted;
    }
    bool GetStat(const char* name, int32_t* value) override { return Get(ints, name, value); }
    bool GetStat(const char* name, float* value) override
    {
        // Plain floats are tried first, then rates.
        return Get(floats, name, value) || Get(rates, name, value);
    }
    bool SetStat(const char* name, int32_t value) override
    {
        Record("SetStat " + std::string(name) + " " + std::to_string(value));
        return Set(ints, name, value);
    }
    bool SetStat(const char* name, float value) override
    {
        Record("SetStat " + std::string(name) + " " + Number(value));
        return Set(floats, name, value);
    }
    // Stores count / length as the rate, and each call replaces the previous value. A length of 0
    // or less is refused before dividing. Example: count 30 over length 12 stores 2.5.
    bool UpdateAvgRateStat(const char* name, float count, double length) override
    {
        Record("UpdateAvgRateStat " + std::string(name) + " " + Number(count) + " " + Number(length));
        return length > 0 && Set(rates, name, float(count / length));
    }
    bool GetAchievement(const char* name, bool* achieved) override { return Get(achievements, name, achieved); }
    // Only the two known achievements can be set or cleared; any other name returns false.
    bool SetAchievement(const char* name) override
    {
        Record("SetAchievement " + std::string(name));
        return Set(achievements, name, true);
    }
    bool ClearAchievement(const char* name) override
    {
        Record("ClearAchievement " + std::string(name));
        return Set(achievements, name, false);
    }
    bool StoreStats() override
    {
        Record("StoreStats");
        if (storeAccepted)
            Post_(UserStatsStored_t{g_appId, storedResult});
        return storeAccepted;
    }
    // Records the request and always reports failure; no stat or achievement changes.
    bool ResetAllStats(bool achievementsToo) override
    {
        Record(std::string("ResetAllStats ") + (achievementsToo ? "1" : "0"));
        return false;
    }
    // A refusal returns 0 and queues nothing. Otherwise an unknown name gets the next handle from
    // nextBoard, counting up from 5000, and the answer always reports the board found.
    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override
    {
        Record("FindOrCreateLeaderboard " + std::string(name) + " " + std::to_string(sort) + " " +
               std::to_string(display));
        if (refuseCalls)
            return 0;
        if (boards.count(name) == 0)
            AddBoard(name, nextBoard++);
        return Answer_(LeaderboardFindResult_t{boards[name].handle, 1});
    }
    SteamAPICall_t FindLeaderboard(const char* name) override
    {
        Record("FindLeaderboard " + std::string(name));
        if (refuseCalls)
            return 0;
        // An unknown name still queues an answer, with handle 0 and found 0, instead of refusing
        // the call.
        auto found = boards.find(name);
        return Answer_(LeaderboardFindResult_t{found != boards.end() ? found->second.handle : 0,
                                               uint8_t(found != boards.end() ? 1 : 0)});
    }
    // Searches by handle. An unknown handle yields an empty name, which then appears in recorded
    // lines. The returned pointer lives as long as the board's map entry, because map nodes do not
    // move.
    const char* GetLeaderboardName(SteamLeaderboard_t handle) override
    {
        for (const auto& [name, board] : boards)
            if (board.handle == handle)
                return name.c_str();
        return "";
    }
    // Ignores request, start and end and snapshots every entry of the board. The snapshot's index
    // in downloads becomes the entries handle of the answer, so the first download answers 0 and
    // the second 1. An unknown handle gives an empty snapshot.
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t handle, int32_t request, int32_t start,
                                              int32_t end) override
    {
        Record("DownloadLeaderboardEntries " + std::string(GetLeaderboardName(handle)) + " " +
               std::to_string(request) + " " + std::to_string(start) + " " + std::to_string(end));
        if (refuseCalls)
            return 0;
        std::vector<Entry> taken;
        for (auto& [name, board] : boards)
            if (board.handle == handle)
                taken = board.entries;
        downloads.push_back(taken);
        return Answer_(LeaderboardScoresDownloaded_t{handle, downloads.size() - 1, int32_t(taken.size())});
    }
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index, LeaderboardEntry_t* entry,
                                       int32_t* details, int32_t detailsMax) override
    {
        // Both the download index and the entry index are bounds-checked before any output is
        // written.
        if (entries >= downloads.size() || index < 0 || size_t(index) >= downloads[entries].size())
            return false;
        const Entry& e = downloads[entries][size_t(index)];
        *entry = LeaderboardEntry_t{e.user, e.rank, e.score, int32_t(e.details.size()), 0};
        // Copies at most detailsMax values, while the entry reports the full count. With
        // detailsMax 0 or less nothing is written.
        for (size_t i = 0; i < e.details.size() && int32_t(i) < detailsMax; ++i)
            details[i] = e.details[i];
        return true;
    }
    // Method 2 always replaces the best score; any other method replaces it only when there is
    // none yet or the new score is higher. Example: with best 50, method 1 and score 40 answers
    // changed 0, while method 2 with 40 answers changed 1 and sets best to 40.
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t handle, int32_t method, int32_t score,
                                          const int32_t* details, int32_t count) override
    {
        std::string line = "UploadLeaderboardScore " + std::string(GetLeaderboardName(handle)) + " " +
                           std::to_string(method) + " " + std::to_string(score);
        // `details` must hold `count` values; a count of 0 or less adds none.
        for (int32_t i = 0; i < count; ++i)
            line += " " + std::to_string(details[i]);
        Record(line);
        if (refuseCalls)
            return 0;
        bool changed = false;
        for (auto& [name, board] : boards)
            if (board.handle == handle) {
                changed = method == 2 || !board.hasBest || score > board.best;
                if (changed) {
                    board.best = score;
                    board.hasBest = true;
                }
            }
        return Answer_(LeaderboardScoreUploaded_t{1, handle, score, uint8_t(changed ? 1 : 0), 1, 2});
    }

    // One scripted row, added through SteamDouble_AddEntry and copied by each download.
    struct Entry {
        CSteamID user;
        int32_t score;
        int32_t rank;
        std::vector<int32_t> details;
    };
    // best and hasBest follow uploads only; scripted entries never feed them.
    struct Board {
        SteamLeaderboard_t handle = 0;
        std::vector<Entry> entries;
        int32_t best = 0;
        bool hasBest = false;
    };
    // Creates the board if needed and sets its handle, keeping any entries already added.
    void AddBoard(const std::string& name, SteamLeaderboard_t handle) { boards[name].handle = handle; }

    std::map<std::string, Board> boards;
    // Every download's snapshot is kept for the life of the process, so older entries handles stay
    // readable.
    std::vector<std::vector<Entry>> downloads;
    SteamLeaderboard_t nextBoard = 5000;
    // When set, the three leaderboard calls that queue answers return 0 instead; the other calls
    // still record their lines.
    bool refuseCalls = false;

private:
    // Looks up without inserting; the output is left untouched when the name is unknown.
    template <class T>
    static bool Get(const std::map<std::string, T>& values, const char* name, T* value)
    {
        auto found = values.find(name);
        if (found == values.end())
            return false;
        *value = found->second;
        return true;
    }
    // Changes only existing names, so an unknown stat or achievement reports false and is never
    // created.
    template <class T>
    static bool Set(std::map<std::string, T>& values, const char* name, T value)
    {
        auto found = values.find(name);
        if (found == values.end())
            return false;
        found->second = value;
        return true;
    }
};

// The workshop: items with their details, subscriptions, install state and
// download information, all scripted by the tests; every asynchronous call
// is answered after the scripted delay.
struct DoubleItem {
    std::string title;
    // GetItemState returns these bits whole, and GetItemInstallInfo tests the installed bit among
    // them.
    uint32_t state = 0;
    std::string folder;
    uint64_t sizeOnDisk = 0;
    bool subscribed = false;
    // While false, GetItemDownloadInfo fails and leaves its outputs untouched.
    bool downloadInfo = false;
    uint64_t downloaded = 0;
    uint64_t total = 0;
};

// Serves workshop items from `items`. Getters read that map directly, and each asynchronous call
// queues one answer through Answer_, or returns 0 while refuseCalls is set. Query and update
// handles are only counted out; no state is kept for them.
class DoubleUGC final : public ISteamUGC {
public:
    std::map<PublishedFileId_t, DoubleItem> items;
    int32_t createResult = k_EResultOK;
    int32_t submitResult = k_EResultOK;
    int32_t queryResult = k_EResultOK;
    bool legalAgreement = false;
    bool refuseCalls = false;
    // These counters hand out fresh ids and only ever rise.
    PublishedFileId_t nextItem = 7000;
    UGCUpdateHandle_t nextUpdate = 300;
    UGCQueryHandle_t nextQuery = 900;
    // Returned as they are by GetItemUpdateProgress for any update handle.
    int32_t progressStatus = 0;
    uint64_t processed = 0;
    uint64_t progressTotal = 0;

    // Records the arguments as numbers, widening signed ones to 64 bits, so -1 prints as
    // 18446744073709551615. Returns a fresh handle without queuing anything.
    UGCQueryHandle_t CreateQueryUserUGCRequest(AccountID_t account, int32_t list, int32_t matching, int32_t sort,
                                               AppId_t creator, AppId_t consumer, uint32_t page) override
    {
        Record("CreateQueryUserUGCRequest " + Numbers({account, uint64_t(list), uint64_t(matching), uint64_t(sort),
                                                       creator, consumer, page}));
        return nextQuery++;
    }
    UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t query, int32_t matching, AppId_t creator, AppId_t consumer,
                                              uint32_t page) override
    {
        Record("CreateQueryAllUGCRequest " + Numbers({uint64_t(query), uint64_t(matching), creator, consumer, page}));
        return nextQuery++;
    }
    // On success the answer reports every item as returned, with a total 5 higher. Any other
    // scripted result reports none.
    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) override
    {
        Record("SendQueryUGCRequest " + std::to_string(query));
        if (refuseCalls)
            return 0;
        const uint32_t count = queryResult == k_EResultOK ? uint32_t(items.size()) : 0;
        return Answer_(SteamUGCQueryCompleted_t{query, queryResult, count, count + 5, false});
    }
    // Ignores the query handle and walks items in id order, so index 0 is the lowest id.
    bool GetQueryUGCResult(UGCQueryHandle_t, uint32_t index, SteamUGCDetails_t* details) override
    {
        if (index >= items.size())
            return false;
        auto item = items.begin();
        std::advance(item, index);
        *details = Details(item->first);
        return true;
    }
    bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) override
    {
        Record("ReleaseQueryUGCRequest " + std::to_string(query));
        return true;
    }
    // Every query and update setter records its name, handle and value through Set, which accepts
    // any handle except 0.
    bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) override { return Set("AddRequiredTag", query, tag); }
    bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) override { return Set("AddExcludedTag", query, tag); }
    bool SetReturnLongDescription(UGCQueryHandle_t query, bool on) override
    {
        return Set("SetReturnLongDescription", query, on ? "1" : "0");
    }
    bool SetReturnTotalOnly(UGCQueryHandle_t query, bool on) override
    {
        return Set("SetReturnTotalOnly", query, on ? "1" : "0");
    }
    bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t age) override
    {
        return Set("SetAllowCachedResponse", query, std::to_string(age));
    }
    bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* name) override
    {
        return Set("SetCloudFileNameFilter", query, name);
    }
    bool SetMatchAnyTag(UGCQueryHandle_t query, bool on) override
    {
        return Set("SetMatchAnyTag", query, on ? "1" : "0");
    }
    bool SetSearchText(UGCQueryHandle_t query, const char* text) override { return Set("SetSearchText", query, text); }
    bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) override
    {
        return Set("SetRankedByTrendDays", query, std::to_string(days));
    }
    // An unknown item is still answered, with its details marked not found. cachedData is true
    // whenever an age above 0 was allowed.
    SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t age) override
    {
        Record("RequestUGCDetails " + std::to_string(item) + " " + std::to_string(age));
        if (refuseCalls)
            return 0;
        SteamUGCRequestUGCDetailsResult_t answer{};
        answer.details = Details(item);
        answer.cachedData = age > 0;
        return Answer_(answer);
    }

    // Each accepted call uses up an id from nextItem, even when createResult reports a failure.
    SteamAPICall_t CreateItem(AppId_t app, int32_t type) override
    {
        Record("CreateItem " + std::to_string(app) + " " + std::to_string(type));
        if (refuseCalls)
            return 0;
        return Answer_(CreateItemResult_t{createResult, nextItem++, legalAgreement});
    }
    // Cannot be refused; each call returns a new handle counting up from 300.
    UGCUpdateHandle_t StartItemUpdate(AppId_t app, PublishedFileId_t item) override
    {
        Record("StartItemUpdate " + std::to_string(app) + " " + std::to_string(item));
        return nextUpdate++;
    }
    bool SetItemTitle(UGCUpdateHandle_t update, const char* title) override
    {
        return Set("SetItemTitle", update, title);
    }
    bool SetItemDescription(UGCUpdateHandle_t update, const char* text) override
    {
        return Set("SetItemDescription", update, text);
    }
    bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) override
    {
        return Set("SetItemVisibility", update, std::to_string(visibility));
    }
    // Joins the tags with | and shows a null entry as <null>, so the recorded line keeps every
    // position. Example: "a", null, "b" records "a|<null>|b".
    bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) override
    {
        std::string joined;
        for (int32_t i = 0; i < tags->count; ++i)
            joined += (i > 0 ? "|" : "") + std::string(tags->strings[i] != nullptr ? tags->strings[i] : "<null>");
        return Set("SetItemTags", update, joined);
    }
    bool SetItemContent(UGCUpdateHandle_t update, const char* folder) override
    {
        return Set("SetItemContent", update, folder);
    }
    bool SetItemPreview(UGCUpdateHandle_t update, const char* file) override
    {
        return Set("SetItemPreview", update, file);
    }
    // Answers with the scripted submit result and agreement flag, whatever the handle.
    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* note) override
    {
        Record("SubmitItemUpdate " + std::to_string(update) + " " + note);
        if (refuseCalls)
            return 0;
        return Answer_(SubmitItemUpdateResult_t{submitResult, legalAgreement});
    }
    int32_t GetItemUpdateProgress(UGCUpdateHandle_t, uint64_t* done, uint64_t* total) override
    {
        *done = processed;
        *total = progressTotal;
        return progressStatus;
    }

    // Marks the item subscribed, creating an empty item for an unknown id. It then queues the call
    // answer first and the subscribed callback second, so both wait the same delay and are
    // delivered in that order.
    SteamAPICall_t SubscribeItem(PublishedFileId_t item) override
    {
        Record("SubscribeItem " + std::to_string(item));
        if (refuseCalls)
            return 0;
        items[item].subscribed = true;
        const SteamAPICall_t call = Answer_(RemoteStorageSubscribePublishedFileResult_t{k_EResultOK, item});
        Post_(RemoteStoragePublishedFileSubscribed_t{item, g_appId});
        return call;
    }
    // The item stays in items after unsubscribing, keeping its state and install data.
    SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) override
    {
        Record("UnsubscribeItem " + std::to_string(item));
        if (refuseCalls)
            return 0;
        items[item].subscribed = false;
        const SteamAPICall_t call = Answer_(RemoteStorageUnsubscribePublishedFileResult_t{k_EResultOK, item});
        Post_(RemoteStoragePublishedFileUnsubscribed_t{item, g_appId});
        return call;
    }
    uint32_t GetNumSubscribedItems() override
    {
        return uint32_t(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.second.subscribed; }));
    }
    // Writes at most `max` ids in id order and returns how many were written.
    uint32_t GetSubscribedItems(PublishedFileId_t* out, uint32_t max) override
    {
        uint32_t n = 0;
        for (const auto& [id, item] : items)
            if (item.subscribed && n < max)
                out[n++] = id;
        return n;
    }
    // An unknown id has no state bits, so 0 comes back.
    uint32_t GetItemState(PublishedFileId_t item) override
    {
        auto found = items.find(item);
        return found != items.end() ? found->second.state : 0;
    }
    // Fails unless the installed bit is set. The stamp is always 1234, and snprintf cuts the
    // folder to folderSize.
    bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* size, char* folder, uint32_t folderSize,
                            uint32_t* stamp) override
    {
        auto found = items.find(item);
        if (found == items.end() || (found->second.state & k_EItemStateInstalled) == 0)
            return false;
        *size = found->second.sizeOnDisk;
        *stamp = 1234;
        snprintf(folder, folderSize, "%s", found->second.folder.c_str());
        return true;
    }
    bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) override
    {
        auto found = items.find(item);
        if (found == items.end() || !found->second.downloadInfo)
            return false;
        *downloaded = found->second.downloaded;
        *total = found->second.total;
        return true;
    }

    // What the library tells of `item`: known items have every field set
    // from their id; unknown ones come back "file not found" (9).
    SteamUGCDetails_t Details(PublishedFileId_t item)
    {
        // Zeroed first, so every field of an unknown item except its id and result stays 0.
        SteamUGCDetails_t d{};
        d.publishedFileId = item;
        auto found = items.find(item);
        if (found == items.end()) {
            d.result = 9;
            return d;
        }
        d.result = k_EResultOK;
        d.fileType = 0;
        d.creatorAppID = g_appId;
        d.consumerAppID = g_appId;
        // Title and description are cut short by snprintf when they do not fit.
        snprintf(d.title, sizeof d.title, "%s", found->second.title.c_str());
        snprintf(d.description, sizeof d.description, "about %s", found->second.title.c_str());
        // Owner, file and preview values are fixed bases plus the id, so each item gets distinct
        // ones. Example: item 5 gets file 0x100000005 and preview 0x200000005.
        d.steamIDOwner = 76561197960265728ull + item;
        d.timeCreated = 1000;
        d.timeUpdated = 2000;
        d.timeAddedToUserList = 3000;
        d.visibility = 2;
        d.banned = false;
        d.acceptedForUse = true;
        d.tagsTruncated = false;
        snprintf(d.tags, sizeof d.tags, "%s", "maps,hard");
        d.file = 0x100000000ull + item;
        d.previewFile = 0x200000000ull + item;
        snprintf(d.fileName, sizeof d.fileName, "%s", "level.dat");
        d.fileSize = 4096;
        d.previewFileSize = 512;
        snprintf(d.url, sizeof d.url, "%s", "https://example.org/item");
        d.votesUp = 10;
        d.votesDown = 2;
        d.score = 0.75f;
        d.numChildren = 0;
        return d;
    }

private:
    // Joins the values with single spaces, with none leading or trailing. Example: {1, 2, 3} gives
    // "1 2 3".
    static std::string Numbers(std::initializer_list<uint64_t> values)
    {
        std::string text;
        for (uint64_t v : values)
            text += (text.empty() ? "" : " ") + std::to_string(v);
        return text;
    }
    // Records the setter and refuses only handle 0.
    static bool Set(const char* what, uint64_t handle, const std::string& value)
    {
        Record(std::string(what) + " " + std::to_string(handle) + " " + value);
        return handle != 0;
    }
};

DoubleUser g_user;
DoubleUserStats g_userStats;
// Filled by SteamDouble_SetPersona and SteamDouble_AddEntry; a later name for the same user
// replaces the earlier one.
std::map<CSteamID, std::string> g_personas;
// Users whose data the library must fetch before it knows their names.
std::set<CSteamID> g_fetching;

class DoubleFriends final : public ISteamFriends {
public:
    const char* GetPersonaName() override { return "Player One"; }
    // An unknown user gets an empty name, not null.
    const char* GetFriendPersonaName(CSteamID user) override
    {
        auto found = g_personas.find(user);
        return found != g_personas.end() ? found->second.c_str() : "";
    }
    // Returns true only for users marked to be fetched first. It posts no callback and never
    // clears the mark, so a fetch lasts until SteamDouble_SetPersona is called again without
    // fetchFirst.
    bool RequestUserInformation(CSteamID user, bool nameOnly) override
    {
        Record("RequestUserInformation " + std::to_string(user) + " " + (nameOnly ? "1" : "0"));
        return g_fetching.count(user) != 0;
    }
    void ActivateGameOverlay(const char* dialog) override { Record("ActivateGameOverlay " + std::string(dialog)); }
    void ActivateGameOverlayToUser(const char* dialog, CSteamID user) override
    {
        Record("ActivateGameOverlayToUser " + std::string(dialog) + " " + std::to_string(user));
    }
    void ActivateGameOverlayToWebPage(const char* url) override
    {
        Record("ActivateGameOverlayToWebPage " + std::string(url));
    }
    // The second argument is neither recorded nor kept.
    void ActivateGameOverlayToStore(AppId_t app, int32_t) override
    {
        Record("ActivateGameOverlayToStore " + std::to_string(app));
    }
};

class DoubleApps final : public ISteamApps {
public:
    const char* GetCurrentGameLanguage() override { return "german"; }
    const char* GetAvailableGameLanguages() override { return "english,german,french"; }
};

class DoubleScreenshots final : public ISteamScreenshots {
public:
    // Handles count up from 1, one per call, and a null thumbnail is recorded as -.
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                            int32_t height) override
    {
        Record("AddScreenshotToLibrary " + std::string(file) + " " + (thumbnail == nullptr ? "-" : thumbnail) + " " +
               std::to_string(width) + "x" + std::to_string(height));
        return next++;
    }
    void HookScreenshots(bool hook) override { Record(std::string("HookScreenshots ") + (hook ? "1" : "0")); }

    ScreenshotHandle next = 1;
};

DoubleFriends g_friends;
DoubleApps g_apps;
DoubleScreenshots g_screenshots;
DoubleUGC g_ugc;
DoubleUtils g_utils;
DoubleRemoteStorage g_remoteStorage;

// Returns null when a prefix is set and the version text begins with it, since rfind at position 0
// matches only at the start. Example: with prefix "Foo", "Foo2" is withheld and "Bar" is not.
template <class T>
T* Give(const char* version, T* service)
{
    return !g_withheld.empty() && std::string(version).rfind(g_withheld, 0) == 0 ? nullptr : service;
}

// Each getter passes its service object through Give, so a withheld version comes back null. User
// and pipe handles are ignored.
class DoubleClient final : public ISteamClient {
public:
    ISteamUser* GetISteamUser(HSteamUser, HSteamPipe, const char* v) override { return Give(v, &g_user); }
    ISteamFriends* GetISteamFriends(HSteamUser, HSteamPipe, const char* v) override { return Give(v, &g_friends); }
    ISteamUtils* GetISteamUtils(HSteamPipe, const char* v) override { return Give(v, &g_utils); }
    ISteamMatchmaking* GetISteamMatchmaking(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamMatchmaking>(3));
    }
    ISteamMatchmakingServers* GetISteamMatchmakingServers(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamMatchmakingServers>(4));
    }
    ISteamUserStats* GetISteamUserStats(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, &g_userStats);
    }
    ISteamApps* GetISteamApps(HSteamUser, HSteamPipe, const char* v) override { return Give(v, &g_apps); }
    ISteamNetworking* GetISteamNetworking(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamNetworking>(7));
    }
    ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, &g_remoteStorage);
    }
    ISteamScreenshots* GetISteamScreenshots(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, &g_screenshots);
    }
    ISteamHTTP* GetISteamHTTP(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamHTTP>(10));
    }
    ISteamUnifiedMessages* GetISteamUnifiedMessages(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamUnifiedMessages>(11));
    }
    ISteamController* GetISteamController(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamController>(12));
    }
    ISteamUGC* GetISteamUGC(HSteamUser, HSteamPipe, const char* v) override { return Give(v, &g_ugc); }
    ISteamAppList* GetISteamAppList(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamAppList>(14));
    }
    ISteamMusic* GetISteamMusic(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamMusic>(15));
    }
    ISteamMusicRemote* GetISteamMusicRemote(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamMusicRemote>(16));
    }
    ISteamHTMLSurface* GetISteamHTMLSurface(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamHTMLSurface>(17));
    }
    ISteamInventory* GetISteamInventory(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamInventory>(18));
    }
    ISteamVideo* GetISteamVideo(HSteamUser, HSteamPipe, const char* v) override
    {
        return Give(v, Service<ISteamVideo>(19));
    }
    // The hook is kept across shutdowns and replaced by a later call.
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) override { g_hook = hook; }
};

DoubleClient g_client;

// Copies `size` bytes from `data`. A null pointer or a size of 0 or less leaves the data empty.
// Number, call and delay start at 0, so the item is due on the next pass.
Queued Make(const void* data, int size)
{
    Queued item;
    if (data != nullptr && size > 0)
        item.data.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    return item;
}

}  // namespace

extern "C" {

// Always succeeds, whatever SteamDouble_SetInitSafeResult scripted.
__attribute__((visibility("default"))) bool SteamAPI_Init() { return g_initialised = true; }
// Stores the scripted result, so a failed init also keeps SteamClient returning null.
__attribute__((visibility("default"))) bool SteamAPI_InitSafe() { return g_initialised = g_initSafeResult; }
// Null until an init succeeds, and null again after shutdown.
__attribute__((visibility("default"))) ISteamClient* SteamClient() { return g_initialised ? &g_client : nullptr; }
__attribute__((visibility("default"))) HSteamUser SteamAPI_GetHSteamUser() { return 1; }
__attribute__((visibility("default"))) HSteamPipe SteamAPI_GetHSteamPipe() { return 2; }

// Only cuts off the client and raises the count. Registrations, the queue and all scripted state
// stay as they are.
__attribute__((visibility("default"))) void SteamAPI_Shutdown()
{
    g_initialised = false;
    ++g_shutdowns;
}

// Writes the number and the registered flag into the handler itself before listing it.
__attribute__((visibility("default"))) void SteamAPI_RegisterCallback(CCallbackBase* callback, int number)
{
    std::lock_guard<std::mutex> hold(g_lock);
    callback->callbackNumber = number;
    callback->callbackFlags |= CCallbackBase::k_ECallbackFlagsRegistered;
    g_callbacks.push_back(callback);
}

// std::erase removes every entry of this handler, and the flag is cleared even if the handler was
// never registered.
__attribute__((visibility("default"))) void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    std::lock_guard<std::mutex> hold(g_lock);
    callback->callbackFlags &= uint8_t(~CCallbackBase::k_ECallbackFlagsRegistered);
    std::erase(g_callbacks, callback);
}

// A registration made after its answer was delivered never fires, because an answer with no
// handler is dropped.
__attribute__((visibility("default"))) void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_callResults[call] = callback;
}

#ifndef STEAM_DOUBLE_LACKS_UNREGISTER_CALL_RESULT
// Erases by call handle only; the handler argument is not compared.
__attribute__((visibility("default"))) void SteamAPI_UnregisterCallResult(CCallbackBase*, SteamAPICall_t call)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_callResults.erase(call);
}
#endif

// Delivers what was queued, on the caller's thread. A handler may queue
// more; that waits for the next call.
__attribute__((visibility("default"))) void SteamAPI_RunCallbacks()
{
    std::vector<Queued> due;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        std::vector<Queued> waiting;
        for (Queued& item : g_queue)
            (item.passesLeft-- > 0 ? waiting : due).push_back(std::move(item));
        // The kept items are swapped back under the lock. Anything queued later, by handlers or
        // other threads, waits for the next call.
        g_queue.swap(waiting);
    }
    for (Queued& item : due) {
        if (item.number != 0) {
            // Targets are copied under the lock and run without it. A handler unregistered by an
            // earlier target in this pass still receives this delivery.
            std::vector<CCallbackBase*> targets;
            {
                std::lock_guard<std::mutex> hold(g_lock);
                for (CCallbackBase* callback : g_callbacks)
                    if (callback->callbackNumber == item.number)
                        targets.push_back(callback);
            }
            for (CCallbackBase* callback : targets)
                callback->Run(item.data.data());
            continue;
        }
        CCallbackBase* target = nullptr;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            auto found = g_callResults.find(item.call);
            // A result that nobody registered for is dropped for good.
            if (found == g_callResults.end())
                continue;
            target = found->second;
            // The registration is erased before Run, so each result is delivered at most once and
            // the handler may register again for a new call.
            g_callResults.erase(found);
        }
        // Call results get the failure flag and the call handle, while callbacks get only the
        // data.
        target->Run(item.data.data(), item.ioFailure, item.call);
    }
}

// Control entry points for the tests.
__attribute__((visibility("default"))) void SteamDouble_SetInitSafeResult(bool result) { g_initSafeResult = result; }
__attribute__((visibility("default"))) int SteamDouble_ShutdownCount() { return g_shutdowns; }

// Counts duplicate callback entries as well as pending call results, so a test can check that the
// runner unregistered everything.
__attribute__((visibility("default"))) int SteamDouble_RegisteredCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return int(g_callbacks.size() + g_callResults.size());
}

// Due on the next pass whatever the answer delay. The bytes are copied, so the caller's buffer may
// go away afterwards.
__attribute__((visibility("default"))) void SteamDouble_PostCallback(int number, const void* data, int size)
{
    Queued item = Make(data, size);
    item.number = number;
    std::lock_guard<std::mutex> hold(g_lock);
    g_queue.push_back(std::move(item));
}

// Completes any handle, including one no service issued. It is delivered only if a handler is
// registered for it when the pass runs.
__attribute__((visibility("default"))) void SteamDouble_CompleteCall(SteamAPICall_t call, const void* data, int size,
                                                                     bool ioFailure)
{
    Queued item = Make(data, size);
    item.call = call;
    item.ioFailure = ioFailure;
    std::lock_guard<std::mutex> hold(g_lock);
    g_queue.push_back(std::move(item));
}

// Does nothing until the runner sets a hook through the client.
__attribute__((visibility("default"))) void SteamDouble_Warn(const char* text)
{
    if (g_hook != nullptr)
        g_hook(1, text);
}

__attribute__((visibility("default"))) void SteamDouble_SetLoggedOn(bool loggedOn) { g_loggedOn = loggedOn; }

// Answers of asynchronous calls wait this many RunCallbacks passes.
__attribute__((visibility("default"))) void SteamDouble_SetAnswerDelay(int passes) { g_answerDelay = passes; }

// The service calls made so far, one line each; cleared by reading.
__attribute__((visibility("default"))) const char* SteamDouble_TakeCalls()
{
    // The returned text stays valid only until the next TakeCalls, which reuses this static
    // string.
    static std::string taken;
    std::lock_guard<std::mutex> hold(g_lock);
    // The swap moves the log out under the lock. Clearing g_calls then drops the previous take's
    // text that the swap left there.
    taken.swap(g_calls);
    g_calls.clear();
    return taken.c_str();
}

// The cloud: its folder (emptied of the double's memory of earlier files),
// its size in bytes and the two switches.
__attribute__((visibility("default"))) void SteamDouble_SetCloud(const char* folder, uint64_t quota, bool account,
                                                                 bool app)
{
    // Files already in the new folder stay on disk and count against the quota, but none of them
    // is marked persisted.
    g_remoteStorage.folder = folder;
    g_remoteStorage.quota = quota;
    g_remoteStorage.accountEnabled = account;
    g_remoteStorage.appEnabled = app;
    g_remoteStorage.persisted.clear();
    // The publish result is not reset here.
    g_remoteStorage.shares.clear();
}

// How the share of `name` and the next publishes are answered.
__attribute__((visibility("default"))) void SteamDouble_ScriptShare(const char* name, int32_t result, bool ioFailure)
{
    // Replaces any earlier script for the same name.
    g_remoteStorage.shares[name] = {result, ioFailure};
}
__attribute__((visibility("default"))) void SteamDouble_ScriptPublish(int32_t result)
{
    g_remoteStorage.publishResult = result;
}

// How the stats request and the stores are answered: whether the calls are
// taken, and the result numbers of their callbacks. The request's answer
// comes for `gameId` (the app id when 0).
__attribute__((visibility("default"))) void SteamDouble_ScriptStats(bool requestAccepted, int32_t receivedResult,
                                                                    bool storeAccepted, int32_t storedResult)
{
    // Each flag and result holds for every later request and store until scripted again.
    g_userStats.requestAccepted = requestAccepted;
    g_userStats.receivedResult = receivedResult;
    g_userStats.storeAccepted = storeAccepted;
    g_userStats.storedResult = storedResult;
}

// Leaderboards: boards the library knows, their entries with the users'
// names, and whether leaderboard calls are refused (call handle 0).
__attribute__((visibility("default"))) void SteamDouble_AddLeaderboard(const char* name, uint64_t handle)
{
    // Adding a known name changes its handle but keeps its entries and best score.
    g_userStats.AddBoard(name, handle);
}
__attribute__((visibility("default"))) void SteamDouble_AddEntry(const char* board, uint64_t user, const char* persona,
                                                                 int32_t score, int32_t rank, const int32_t* details,
                                                                 int32_t count)
{
    // An unknown board is created with handle 0 until SteamDouble_AddLeaderboard sets one.
    // `details` must hold `count` values.
    g_userStats.boards[board].entries.push_back({user, score, rank, std::vector<int32_t>(details, details + count)});
    // The persona goes into the shared name table, so GetFriendPersonaName reports it as well.
    g_personas[user] = persona;
}
__attribute__((visibility("default"))) void SteamDouble_RefuseLeaderboardCalls(bool refuse)
{
    // Reaches only the leaderboard calls; stats requests and stores follow
    // SteamDouble_ScriptStats.
    g_userStats.refuseCalls = refuse;
}

// The answers of the next `count` calls arrive with an I/O failure.
__attribute__((visibility("default"))) void SteamDouble_FailNextAnswers(int count) { g_failAnswers = count; }

// The user `user` is called `name`; with `fetchFirst` the library must
// fetch the user's data before it can tell.
__attribute__((visibility("default"))) void SteamDouble_SetPersona(uint64_t user, const char* name, bool fetchFirst)
{
    // The name is stored either way; fetchFirst only changes what RequestUserInformation returns.
    g_personas[user] = name;
    if (fetchFirst)
        g_fetching.insert(user);
    else
        g_fetching.erase(user);
}

__attribute__((visibility("default"))) void SteamDouble_SetOverlayEnabled(bool enabled) { g_overlayEnabled = enabled; }

// The client hands out no interface whose version text starts with
// `prefix` (empty: every interface again).
__attribute__((visibility("default"))) void SteamDouble_Withhold(const char* prefix) { g_withheld = prefix; }

// Workshop items: an item's title, state bits and install folder (for a
// legacy item its one file), and whether the user subscribed to it; other
// fields of an item already known are kept.
__attribute__((visibility("default"))) void SteamDouble_AddItem(uint64_t id, const char* title, uint32_t state,
                                                                const char* folder, bool subscribed)
{
    // The state given here replaces all bits, including an installed bit set earlier by
    // SteamDouble_InstallItem.
    DoubleItem& item = g_ugc.items[id];
    item.title = title;
    item.state = state;
    item.folder = folder;
    item.subscribed = subscribed;
}
// The item is installed now, and the library says so.
__attribute__((visibility("default"))) void SteamDouble_InstallItem(uint64_t id, const char* folder, bool legacy)
{
    // ORs the installed bit, and the legacy bit when asked, into the item's existing state. An
    // unknown id becomes an item with an empty title.
    DoubleItem& item = g_ugc.items[id];
    item.state |= k_EItemStateInstalled | (legacy ? k_EItemStateLegacyItem : 0u);
    item.folder = folder;
    // ItemInstalled_t waits the scripted delay like every callback queued through Post_.
    Post_(ItemInstalled_t{g_appId, id});
}
__attribute__((visibility("default"))) void SteamDouble_SetDownloadInfo(uint64_t id, uint64_t downloaded,
                                                                        uint64_t total)
{
    // Once set, download info stays available for the item, because no entry point turns it off.
    DoubleItem& item = g_ugc.items[id];
    item.downloadInfo = true;
    item.downloaded = downloaded;
    item.total = total;
}
// The results of item creation, item updates and queries, and whether
// both first answers ask for the workshop agreement.
__attribute__((visibility("default"))) void SteamDouble_ScriptUGC(int32_t create, int32_t submit, int32_t query,
                                                                  bool legal)
{
    // Each result holds for every later call of its kind until scripted again.
    g_ugc.createResult = create;
    g_ugc.submitResult = submit;
    g_ugc.queryResult = query;
    g_ugc.legalAgreement = legal;
}
__attribute__((visibility("default"))) void SteamDouble_SetUpdateProgress(int32_t status, uint64_t processed,
                                                                          uint64_t total)
{
    // Shared by all update handles, since GetItemUpdateProgress ignores the handle.
    g_ugc.progressStatus = status;
    g_ugc.processed = processed;
    g_ugc.progressTotal = total;
}
// Asynchronous workshop calls answer call handle 0 (refused).
__attribute__((visibility("default"))) void SteamDouble_RefuseUGCCalls(bool refuse) { g_ugc.refuseCalls = refuse; }
}
