/*
 * Leaderboard built-ins on top of the user stats service. Boards are known by name in a table of
 * records. Uploads and downloads for a board wait in a queue until a find call answers with its
 * handle, and that answer either sends the queued requests or drops them. Each call's answer goes
 * to a Handler object held in g_boards->handlers until its method runs and erases it through Done.
 * Uploads report through "leaderboard_upload" events tagged with a post id. Downloads fill a
 * LeaderboardDownloadRecord in an HTTP_REQ_CONTEXT buffer under the HTTP mutex, and
 * BuildDownloadEvent later turns that record into a "leaderboard_download" event with the entries
 * as JSON.
 */
#include "runner/net/SteamLeaderboards.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <vector>

#include "runner/core/Arguments.h"
#include "runner/core/Base64.h"
#include "runner/core/Console.h"
#include "runner/core/Mutex.h"
#include "runner/core/BuiltinResult.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/Steam.h"
#include "runner/net/SteamCallback.h"
#include "runner/support/BufferManager.h"
#include "runner/support/DSMap.h"
#include "runner/support/IBuffer.h"

namespace {

// BoardName cuts names to this length; the download record keeps one extra byte for the
// terminator.
constexpr size_t kNameMax = 128;
// A download record holds at most this many entries, and larger answers are clamped to it.
constexpr int32_t kMaxEntries = 100;
// 64 detail words per entry are 256 bytes, matching kMaxDetailBytes.
constexpr int32_t kMaxDetails = 64;
constexpr int64_t kMaxDetailBytes = 256;
// The upload method numbers passed to the library; UploadScore chooses between them with its force
// flag.
constexpr int32_t kKeepBest = 1;
constexpr int32_t kForceUpdate = 2;

// Names are told apart on their first 128 characters only.
std::string BoardName(const char* name) { return std::string(name != nullptr ? name : "").substr(0, kNameMax); }

// One record per board name. Its handle stays 0 and found stays false until a find answers. Only
// FindOrCreate sets findPending, and it stops a second create for the same board.
struct LeaderboardRecord {
    SteamLeaderboard_t handle = 0;
    std::string name;
    bool found = false;
    bool findPending = false;  // a find-or-create is out
};

// A request waiting for its board's handle. isPost marks an upload, which uses score, postId and
// details; otherwise it is a download, which uses the type, the range and the context.
struct QueuedLeaderboardRequest {
    std::string name;
    bool isPost = false;
    int32_t requestType = 0;
    int32_t score = 0;
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    HTTP_REQ_CONTEXT* context = nullptr;  // gets: the context whose id the script has
    int32_t postId = 0;
    std::vector<int32_t> details;
};

// What a download context's buffer holds from the answer to its delivery.
struct LeaderboardDownloadRecord {
    SteamLeaderboard_t handle;
    char name[kNameMax + 1];
    int32_t entryCount;
    LeaderboardEntry_t entries[kMaxEntries];
    // Each entry's detail words and their count, at the same index as in entries.
    struct {
        int32_t count;
        int32_t words[kMaxDetails];
    } details[kMaxEntries];
};

// A receiver of one answer; it leaves the service's list when done.
class Handler {
public:
    // The destructor is virtual, so erasing from the handler list destroys the derived handler and
    // its CCallResult, whose destructor cancels any call still bound.
    virtual ~Handler() = default;
};

// All module state: the known boards, the waiting requests, the post id counter and the handlers
// that own pending answers.
struct Boards {
    std::vector<LeaderboardRecord> table;
    std::list<QueuedLeaderboardRequest> queue;  // newest first
    // Taken by every upload attempt, including queued uploads and uploads the library refuses.
    int32_t nextPostId = 1;
    std::list<std::unique_ptr<Handler>> handlers;
};

// Null outside the Init/Shutdown span; the entry points check it before use.
Boards* g_boards = nullptr;

ISteamUserStats* BoardStats()
{
    SteamInterfaces* steam = Steam_Interfaces();
    return steam != nullptr ? steam->userStats : nullptr;
}

std::string NameOf(SteamLeaderboard_t handle)
{
    // Empty text when the service is absent or the library returns no name.
    const char* name = BoardStats() != nullptr ? BoardStats()->GetLeaderboardName(handle) : nullptr;
    return name != nullptr ? name : "";
}

// The last thing a handler does: it deletes itself.
void Done(Handler* handler)
{
    // Erasing destroys the handler, so no member may be touched after Done returns; every handler
    // calls it last.
    std::erase_if(g_boards->handlers, [handler](const std::unique_ptr<Handler>& h) { return h.get() == handler; });
}

template <class T>
T* Keep(std::unique_ptr<T> handler)
{
    // The list owns the heap object, so this pointer stays valid until Done erases it.
    T* raw = handler.get();
    g_boards->handlers.push_back(std::move(handler));
    return raw;
}

LeaderboardRecord* Lookup(const std::string& name)
{
    // Finds by exact name. The table is a vector, so a returned pointer lasts only until the table
    // grows past its capacity or loses a record.
    for (LeaderboardRecord& record : g_boards->table)
        if (record.name == name)
            return &record;
    return nullptr;
}

// A finished context: the stage delivers it as a "leaderboard_download".
void Finish(HTTP_REQ_CONTEXT* context, int32_t status)
{
    CMutex* http = HttpMutex_Get();
    // Both fields are written under the HTTP mutex, which DownloadHandler also holds while it
    // writes contexts.
    http->Lock();
    context->httpStatus = status;
    context->state = REQUEST_COMPLETE;
    http->Unlock();
}

void PostUploadEvent(const std::string& name, bool success, bool updated, int32_t postId, int32_t score)
{
    // Carries the post id so the script can match this event to the number the upload built-in
    // returned.
    const int32_t map = DsMap_CreateWithEntries(
        6, "event_type", 0.0, "leaderboard_upload", "lb_name", 0.0, name.c_str(), "success", success ? 1.0 : 0.0,
        static_cast<const char*>(nullptr), "updated", updated ? 1.0 : 0.0, static_cast<const char*>(nullptr),
        "post_id", double(postId), static_cast<const char*>(nullptr), "score", double(score),
        static_cast<const char*>(nullptr));
    Async_PostEvent(map, ASYNC_EVENT_STEAM);
}

class UploadHandler final : public Handler {
public:
    explicit UploadHandler(int32_t postId) : postId_(postId) {}
    void Bind(SteamAPICall_t call) { call_.Set(call, this, &UploadHandler::OnUploaded); }

private:
    // There are three outcomes: I/O failure, success (with updated taken from scoreChanged), or
    // refusal. Each posts exactly one upload event.
    void OnUploaded(LeaderboardScoreUploaded_t* answer, bool ioFailure)
    {
        const std::string name = NameOf(answer->leaderboard);
        bool success = false;
        bool updated = false;
        if (ioFailure) {
            MainConsole->Output("IO Error uploading score %d to \"%s\"\n", answer->score, name.c_str());
        } else if (answer->success != 0) {
            success = true;
            updated = answer->scoreChanged != 0;
            MainConsole->Output(updated ? "uploaded score %d to lb %s - score was updated\n"
                                        : "uploaded score %d to lb %s - score was not updated\n",
                                answer->score, name.c_str());
        } else {
            MainConsole->Output("Failed to upload score %d to \"%s\"\n", answer->score, name.c_str());
        }
        PostUploadEvent(name, success, updated, postId_, answer->score);
        Done(this);
    }

    int32_t postId_;
    CCallResult<UploadHandler, LeaderboardScoreUploaded_t> call_;
};

class DownloadHandler final : public Handler {
public:
    explicit DownloadHandler(int32_t id) : id_(id) {}
    void Bind(SteamAPICall_t call) { call_.Set(call, this, &DownloadHandler::OnDownloaded); }

private:
    void OnDownloaded(LeaderboardScoresDownloaded_t* answer, bool ioFailure);

    int32_t id_;
    CCallResult<DownloadHandler, LeaderboardScoresDownloaded_t> call_;
};

void DownloadHandler::OnDownloaded(LeaderboardScoresDownloaded_t* answer, bool ioFailure)
{
    CMutex* http = HttpMutex_Get();
    // Held while walking the request list and writing the buffer.
    http->Lock();
    // The context is looked up by id, so if no context with that id is listed, the answer is only
    // logged.
    HTTP_REQ_CONTEXT* context = Async_FirstRequest();
    while (context != nullptr && context->id != id_)
        context = context->next;
    // The buffer must hold a whole record before it can be cast to one.
    if (context == nullptr || context->buffer == nullptr || context->bufferSize < sizeof(LeaderboardDownloadRecord)) {
        MainConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
    } else if (ioFailure) {
        // A negative status makes BuildDownloadEvent post status -1.
        context->httpStatus = -1;
        MainConsole->Output("Download leaderboard scores: IO Failure\n");
        context->state = REQUEST_COMPLETE;
    } else {
        // BuildDownloadEvent checks only for a negative status; 1 marks success.
        context->httpStatus = 1;
        auto* record = reinterpret_cast<LeaderboardDownloadRecord*>(context->buffer);
        // For example, an answer with 250 entries copies only 100, and a negative count copies
        // none.
        record->entryCount = std::clamp(answer->entryCount, 0, kMaxEntries);
        record->handle = answer->leaderboard;
        // snprintf cuts the name to 128 characters plus the terminator.
        snprintf(record->name, sizeof record->name, "%s", NameOf(answer->leaderboard).c_str());
        MainConsole->Output("got scores for lb:%s %d entries\n", record->name, record->entryCount);
        for (int32_t i = 0; i < record->entryCount; ++i) {
            LeaderboardEntry_t& entry = record->entries[i];
            // The entry is cleared before each read and again if the read fails, so a failed read
            // leaves zeros rather than partial data.
            entry = LeaderboardEntry_t{};
            if (BoardStats() == nullptr ||
                !BoardStats()->GetDownloadedLeaderboardEntry(answer->entries, i, &entry, record->details[i].words,
                                                        kMaxDetails))
                entry = LeaderboardEntry_t{};
            // Clamped to 0..64, because the count the library reports may exceed the 64 words it
            // could write.
            record->details[i].count = std::clamp(entry.details, 0, kMaxDetails);
        }
        context->state = REQUEST_COMPLETE;
    }
    http->Unlock();
    // Runs after the unlock; Done deletes this handler.
    Done(this);
}

// Sends an upload; a call the library refuses gets its failed event at once.
void SendUpload(SteamLeaderboard_t handle, int32_t method, int32_t score, const std::vector<int32_t>& details,
                int32_t postId)
{
    // An empty details vector is passed as a null pointer with count 0.
    const SteamAPICall_t call = BoardStats()->UploadLeaderboardScore(handle, method, score,
                                                                details.empty() ? nullptr : details.data(),
                                                                int32_t(details.size()));
    // A refused call still gets one failed event, tagged with its post id.
    if (call == 0)
        PostUploadEvent(NameOf(handle), false, false, postId, score);
    else
        Keep(std::make_unique<UploadHandler>(postId))->Bind(call);
}

// Sends a download; a call the library refuses fails the request at once.
void SendDownload(SteamLeaderboard_t handle, int32_t type, int32_t start, int32_t end, HTTP_REQ_CONTEXT* context)
{
    // Type 0, 1 and 2 are what the global, around-user and friends built-ins pass.
    const SteamAPICall_t call = BoardStats()->DownloadLeaderboardEntries(handle, type, start, end);
    if (call == 0)
        Finish(context, -1);
    else
        Keep(std::make_unique<DownloadHandler>(context->id))->Bind(call);
}

void SendQueued(const QueuedLeaderboardRequest& request, SteamLeaderboard_t handle)
{
    const std::string name = NameOf(handle);
    if (request.isPost) {
        MainConsole->Output("Sending queued LB post: %s, %d \n", name.c_str(), request.score);
        // Queued uploads are always sent with kKeepBest.
        SendUpload(handle, kKeepBest, request.score, request.details, request.postId);
    } else {
        MainConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", name.c_str(), request.context->id,
                            request.requestType, request.rangeStart, request.rangeEnd);
        SendDownload(handle, request.requestType, request.rangeStart, request.rangeEnd, request.context);
    }
}

void ProcessQueue()
{
    // Walks the whole queue, which can hold several boards. Only requests whose board is found are
    // sent and erased; the rest stay.
    for (auto it = g_boards->queue.begin(); it != g_boards->queue.end();) {
        const LeaderboardRecord* record = Lookup(it->name);
        if (record == nullptr || !record->found) {
            ++it;
            continue;
        }
        SendQueued(*it, record->handle);
        it = g_boards->queue.erase(it);
    }
}

// Requests of a board that cannot be had: score requests get their failed
// event; posts vanish, unless `failPosts` (the library refused the find
// call), when each gets a failed upload event.
void DropQueued(const std::string& name, bool failPosts)
{
    // Every request with this name is removed. Downloads are recognised by their context.
    for (auto it = g_boards->queue.begin(); it != g_boards->queue.end();) {
        if (it->name != name) {
            ++it;
            continue;
        }
        if (it->context != nullptr)
            Finish(it->context, -1);
        else if (failPosts)
            PostUploadEvent(name, false, false, it->postId, it->score);
        it = g_boards->queue.erase(it);
    }
}

void ForgetBoard(const std::string& name, bool failPosts)
{
    DropQueued(name, failPosts);
    // The record goes too, so the next request for this name starts a fresh find.
    std::erase_if(g_boards->table, [&name](const LeaderboardRecord& r) { return r.name == name; });
}

class FindHandler final : public Handler {
public:
    FindHandler(std::string name, bool create, int32_t sort, int32_t display)
        : name_(std::move(name)), create_(create), sort_(sort), display_(display)
    {
    }

    // Asks the library; false when it refused the call.
    bool Start()
    {
        // create_ chooses between find-or-create, with sort and display, and a plain find. Set
        // cancels any earlier call, so a retry reuses this same handler.
        const SteamAPICall_t call =
            create_ ? BoardStats()->FindOrCreateLeaderboard(name_.c_str(), sort_, display_) : BoardStats()->FindLeaderboard(name_.c_str());
        call_.Set(call, this, &FindHandler::OnFound);
        return call != 0;
    }

private:
    void OnFound(LeaderboardFindResult_t* answer, bool ioFailure)
    {
        // Looked up again by name because the record may have been erased since the call was made.
        LeaderboardRecord* record = Lookup(name_);
        if (record == nullptr) {
            MainConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", name_.c_str());
        } else if (ioFailure) {
            MainConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", name_.c_str());
            // On I/O failure the find is retried once per failure; if the library refuses the new
            // call, the board is forgotten and its queued uploads fail.
            if (Start())
                return;  // the same handler waits for the new call
            ForgetBoard(name_, true);
        } else if (answer->found != 0 && answer->leaderboard != 0) {
            MainConsole->Output("found leaderboard: %s\n", name_.c_str());
            record->found = true;
            record->handle = answer->leaderboard;
            // Now that the handle is known, the queue is flushed; queued requests for other boards
            // that are already found go out too.
            ProcessQueue();
        } else {
            MainConsole->Output("Failed to find leaderboard \"%s\"\n", name_.c_str());
            // With failPosts false, downloads fail and queued uploads are dropped without an
            // event.
            ForgetBoard(name_, false);
        }
        // Reached on every path except a successful retry, including a missing record.
        Done(this);
    }

    std::string name_;
    bool create_;
    int32_t sort_;
    int32_t display_;
    CCallResult<FindHandler, LeaderboardFindResult_t> call_;
};

void StartFind(const std::string& name, bool create, int32_t sort, int32_t display)
{
    // If Start is refused, the unique_ptr frees the handler at scope end, and its CCallResult has
    // bound nothing.
    auto handler = std::make_unique<FindHandler>(name, create, sort, display);
    if (handler->Start())
        Keep(std::move(handler));
    else
        ForgetBoard(name, true);  // nothing would ever answer
}

// The board's record, with a find started when there was none.
const LeaderboardRecord* Find(const std::string& name)
{
    // Returns an existing record even if it is not found yet; callers check found.
    if (const LeaderboardRecord* record = Lookup(name))
        return record;
    // Returns null for a board just added, which tells the caller to start a plain find. No find
    // is started here.
    g_boards->table.push_back(LeaderboardRecord{0, name, false, false});
    return nullptr;
}

void FindOrCreate(const std::string& name, int32_t sort, int32_t display)
{
    LeaderboardRecord* record = Lookup(name);
    if (record == nullptr) {
        g_boards->table.push_back(LeaderboardRecord{0, name, false, true});
    } else {
        // A found board, or one with a create already out, needs nothing more. A record waiting
        // only on a plain find still gets a create call.
        if (record->found || record->findPending)
            return;
        record->findPending = true;
    }
    StartFind(name, true, sort, display);
}

// Up to 256 bytes of the buffer before its cursor, as little-endian words.
std::vector<int32_t> DetailsOf(int32_t index)
{
    std::vector<int32_t> words;
    // The plain upload built-ins pass -1, which means no details.
    if (index < 0)
        return words;
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        MainConsole->Output("buffer index %d does not exist - no data will be uploaded\n", index);
        return words;
    }
    // The cursor gives the byte count; 0 or a negative value means no details.
    int64_t n = buffer->cursor;
    if (n <= 0)
        return words;
    if (n > kMaxDetailBytes) {
        MainConsole->Output("steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n",
                            int32_t(std::min<int64_t>(n, INT32_MAX)));
        n = kMaxDetailBytes;
    }
    // Zero-filled, so bytes past the buffer's size and the tail of a partial word read as 0.
    uint8_t block[kMaxDetailBytes] = {};
    // Copies at most the buffer's size, and never more than n.
    const int64_t available = buffer->data != nullptr ? std::clamp<int64_t>(buffer->size, 0, n) : 0;
    if (available > 0)
        memcpy(block, buffer->data, size_t(available));
    // Rounds up to whole words: 10 bytes give 3 words, the last one padded with two zero bytes.
    // The first byte is the lowest of each word.
    for (int64_t i = 0; i < (n + 3) / 4; ++i)
        words.push_back(int32_t(uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 |
                                uint32_t(block[4 * i + 2]) << 16 | uint32_t(block[4 * i + 3]) << 24));
    return words;
}

double UploadScore(const char* nameText, int32_t score, int32_t bufferIndex, bool force)
{
    if (g_boards == nullptr || BoardStats() == nullptr || !Steam_UserLoggedOn()) {
        MainConsole->Output("Upload score failed: must be logged on\n");
        return -1;
    }
    const std::string name = BoardName(nameText);
    std::vector<int32_t> details = DetailsOf(bufferIndex);
    // Taken before the send, so the number is used even when the upload is queued or refused.
    const int32_t postId = g_boards->nextPostId++;
    if (const LeaderboardRecord* record = Find(name); record != nullptr && record->found) {
        SendUpload(record->handle, force ? kForceUpdate : kKeepBest, score, details, postId);
    } else {
        // Null means Find has just added the record.
        const bool newBoard = record == nullptr;
        QueuedLeaderboardRequest request;
        request.name = name;
        request.isPost = true;
        request.score = score;
        request.postId = postId;
        request.details = std::move(details);
        g_boards->queue.push_front(std::move(request));
        // Only a newly added record starts a find. An existing record that is not found already
        // has a find out, because records whose find failed are erased.
        if (newBoard)
            StartFind(name, false, 0, 0);
    }
    return postId;
}

// Declared ahead because DownloadScores gives it to the context as its event builder.
int32_t BuildDownloadEvent(HTTP_REQ_CONTEXT* context, void*, int32_t* outMap);

double DownloadScores(const char* nameText, int32_t type, int32_t start, int32_t end)
{
    if (g_boards == nullptr || BoardStats() == nullptr || !Steam_UserLoggedOn()) {
        MainConsole->Output("Download scores failed: must be logged on\n");
        return -1;
    }
    const std::string name = BoardName(nameText);
    // The context's buffer is sized for exactly one record.
    auto* context = new HTTP_REQ_CONTEXT(nullptr, int32_t(sizeof(LeaderboardDownloadRecord)), BuildDownloadEvent,
                                         nullptr, nullptr, false);
    if (context->buffer != nullptr)
        new (context->buffer) LeaderboardDownloadRecord{};
    // The script's id, later carried in the event's "id".
    const int32_t id = context->id;
    if (const LeaderboardRecord* record = Find(name); record != nullptr && record->found) {
        SendDownload(record->handle, type, start, end, context);
    } else {
        const bool newBoard = record == nullptr;
        QueuedLeaderboardRequest request;
        request.name = name;
        request.requestType = type;
        request.rangeStart = start;
        request.rangeEnd = end;
        request.context = context;
        g_boards->queue.push_front(std::move(request));
        if (newBoard)
            StartFind(name, false, 0, 0);
    }
    return id;
}

int32_t BuildDownloadEvent(HTTP_REQ_CONTEXT* context, void*, int32_t* outMap)
{
    const auto* record = reinterpret_cast<const LeaderboardDownloadRecord*>(context->buffer);
    const char* const none = nullptr;
    // A failed status or a missing or short buffer gives an event with status -1 and zero entries.
    if (context->httpStatus < 0 || record == nullptr || context->bufferSize < sizeof(LeaderboardDownloadRecord)) {
        *outMap = DsMap_CreateWithEntries(6, "event_type", 0.0, "leaderboard_download", "id", double(context->id),
                                          none, "status", -1.0, none, "lb_name", 0.0, none, "num_entries", 0.0, none,
                                          "entries", 0.0, none);
        return ASYNC_EVENT_STEAM;
    }
    SteamInterfaces* steam = Steam_Interfaces();
    // Names are looked up when the event is built; unknown names become empty text.
    ISteamFriends* friends = steam != nullptr ? steam->friends : nullptr;
    std::vector<LeaderboardEntryText> lines;
    for (int32_t i = 0; i < record->entryCount; ++i) {
        const LeaderboardEntry_t& entry = record->entries[i];
        const char* name = friends != nullptr ? friends->GetFriendPersonaName(entry.user) : nullptr;
        lines.push_back({name != nullptr ? name : "", entry.score, entry.globalRank, record->details[i].words,
                         record->details[i].count});
    }
    const std::string json = Leaderboard_EntriesJson(lines.data(), int32_t(lines.size()));
    *outMap = DsMap_CreateWithEntries(6, "event_type", 0.0, "leaderboard_download", "id", double(context->id), none,
                                      "status", 0.0, none, "lb_name", 0.0, record->name, "num_entries",
                                      double(record->entryCount), none, "entries", 0.0, json.c_str());
    return ASYNC_EVENT_STEAM;
}

// A name as a JSON string body: quote and backslash escaped, and every
// control character as \u00XX so that any reader takes the text.
void AppendEscaped(std::string& out, const std::string& name)
{
    for (const char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            snprintf(code, sizeof code, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += code;
        } else {
            out += c;
        }
    }
}

void AppendNumber(std::string& out, const char* format, int32_t value)
{
    // 32 bytes are enough for either format with any int32 value.
    char text[32];
    snprintf(text, sizeof text, format, value);
    out += text;
}

}  // namespace

std::string Leaderboard_EntriesJson(const LeaderboardEntryText* entries, int32_t count)
{
    // The output has the shape {\n"entries": [\n{ "name":"a" , "score":5 , "rank":1 }\n]}, with a
    // "data" field added only when there are details.
    std::string out = "{\n\"entries\": [\n";
    for (int32_t i = 0; i < count; ++i) {
        const LeaderboardEntryText& entry = entries[i];
        out += "{ \"name\":\"";
        AppendEscaped(out, entry.name);
        AppendNumber(out, "\" , \"score\":%d", entry.score);
        AppendNumber(out, " , \"rank\":%d", entry.rank);
        const int32_t words = std::clamp(entry.detailsCount, 0, kMaxDetails);
        if (words > 0 && entry.details != nullptr) {
            uint8_t bytes[kMaxDetails * 4];
            for (int32_t w = 0; w < words; ++w)
                for (int32_t b = 0; b < 4; ++b)
                    bytes[4 * w + b] = uint8_t(uint32_t(entry.details[w]) >> (8 * b));
            // 64 words are 256 bytes, which encode to 344 Base64 characters plus the terminator.
            char base64[(kMaxDetails * 4 + 2) / 3 * 4 + 1];
            Base64_Encode(bytes, size_t(words) * 4, base64);
            out += ", \"data\":\"";
            out += base64;
            out += '"';
        }
        out += " }";
        // Separates entries with commas but puts none after the last.
        out += i + 1 < count ? ",\n" : "\n";
    }
    out += "]}";
    return out;
}

void Steam_Leaderboards_Init()
{
    // A second call keeps the existing state.
    if (g_boards != nullptr)
        return;
    g_boards = new Boards();
    // The table does not reallocate until it holds more than 64 boards.
    g_boards->table.reserve(64);
}

void Steam_Leaderboards_Shutdown()
{
    // Queued score requests keep their contexts: they are never delivered.
    delete g_boards;
    g_boards = nullptr;
}

void F_SteamCreateLeaderboard(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // The arguments are read before the readiness check.
    const std::string name = BoardName(VXGS(args, 0));
    const int32_t sort = VXGI32(args, 1);
    const int32_t display = VXGI32(args, 2);
    if (g_boards == nullptr || BoardStats() == nullptr || !Steam_UserLoggedOn()) {
        MainConsole->Output("Create leaderboard failed: must be logged on\n");
        Builtin_SetNumber(result, 0.0);
        return;
    }
    // A result of 1 means the request was accepted, not that the board exists yet.
    FindOrCreate(name, sort, display);
    Builtin_SetNumber(result, 1.0);
}

void F_SteamUploadScore(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const int32_t score = VXGI32(args, 1);
    // Buffer index -1 means no details, and the upload keeps the best score.
    Builtin_SetNumber(result, UploadScore(name, score, -1, false));
}

void F_SteamUploadScoreExt(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const int32_t score = VXGI32(args, 1);
    const bool force = VXGB(args, 2);
    Builtin_SetNumber(result, UploadScore(name, score, -1, force));
}

void F_SteamUploadScoreBuffer(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const int32_t score = VXGI32(args, 1);
    const int32_t buffer = VXGI32(args, 2);
    Builtin_SetNumber(result, UploadScore(name, score, buffer, false));
}

void F_SteamUploadScoreBufferExt(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const int32_t score = VXGI32(args, 1);
    const int32_t buffer = VXGI32(args, 2);
    const bool force = VXGB(args, 3);
    Builtin_SetNumber(result, UploadScore(name, score, buffer, force));
}

void F_SteamDownloadScores(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const int32_t start = VXGI32(args, 1);
    const int32_t end = VXGI32(args, 2);
    // Type 0 with the script's range.
    Builtin_SetNumber(result, DownloadScores(name, 0, start, end));
}

void F_SteamDownloadScoresAroundUser(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    const int32_t start = VXGI32(args, 1);
    const int32_t end = VXGI32(args, 2);
    // Type 1, with start and end taken relative to the user.
    Builtin_SetNumber(result, DownloadScores(name, 1, start, end));
}

void F_SteamDownloadFriendsScores(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    const char* name = VXGS(args, 0);
    // Type 2 with range 0, 0.
    Builtin_SetNumber(result, DownloadScores(name, 2, 0, 0));
}
