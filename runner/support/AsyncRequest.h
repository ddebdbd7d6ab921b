#pragma once
// The request list: the one way a result that arrives outside the game step
// (an HTTP download, a saved or loaded buffer group, anything a service
// thread produced) reaches the game.
//
// A service makes a context; the context waits in the list until its state
// is `REQUEST_COMPLETE`; the asynchronous stage of the step (runner/run/AsyncDelivery.h) then asks the
// context's process callback for a map and an event kind, performs that
// asynchronous event with `async_load` set to the map, destroys the map and
// deletes the context. A context in `REQUEST_RECEIVING` gets a progress
// event every time the stage passes it.
//
// Locks: "HttpMutex" guards the list and is always taken before "DsMutex".
// Contexts are made on any thread; only the main thread walks the list.
// A worker that fills a context touches only that context's own fields and
// never takes "HttpMutex".

#include <atomic>
#include <cstdint>

class CMutex;
class HTTP_REQ_CONTEXT;

// Builds the result map of a finished context into `*outMap` (-1 for none)
// and answers the asynchronous event kind; below 60 means no event.
using AsyncProcessCallback = int32_t (*)(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap);
// Releases what the user data owns.
using AsyncCleanupCallback = void (*)(HTTP_REQ_CONTEXT* context);
// Called on every visit of the stage, before the state is looked at.
using AsyncTickCallback = void (*)(HTTP_REQ_CONTEXT* context);

enum : int32_t {
    REQUEST_NEW = 1,
    REQUEST_RECEIVING = 3,
    REQUEST_OPENED = 5,
    REQUEST_OPENED_POST = 6,
    REQUEST_COMPLETE = 7,
    REQUEST_WAITING_POST = 8,
    REQUEST_WAITING_GET = 9,
    REQUEST_WAITING_FULL = 10,
};

// Asynchronous event kinds the services post.
enum : int32_t {
    ASYNC_EVENT_HTTP = 62,
    ASYNC_EVENT_NETWORKING = 68,
    ASYNC_EVENT_STEAM = 69,
    ASYNC_EVENT_SAVE_LOAD = 72,
    ASYNC_EVENT_AUDIO_RECORDING = 73,
};

class HTTP_REQ_CONTEXT {
public:
    // Under "HttpMutex" then "DsMutex": a buffer of `bufferSize` bytes of
    // 0xFF (none for 0 or less), a fresh header map, the next id, status
    // 200, state `REQUEST_NEW`; linked at the tail when `append` is set and
    // the list is not empty, else at the head.
    HTTP_REQ_CONTEXT(const char* url, int32_t bufferSize, AsyncProcessCallback process,
                     AsyncCleanupCallback cleanup, void* userData, bool append);
    // Frees the buffer, the url and the header map. The context must have
    // been unlinked first.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    // Adds every "Name: value" line of raw response headers to the header
    // map; the status line and lines without ": " are skipped, and a name
    // that repeats keeps its first value. Takes only "DsMutex".
    void SetResponseHeaders(const char* text);

    // Makes the buffer at least `size` bytes, keeping what it holds; false
    // when the memory is not there.
    bool GrowBuffer(uint32_t size);

    HTTP_REQ_CONTEXT* next = nullptr;
    std::atomic<int32_t> state{REQUEST_NEW};
    AsyncProcessCallback process;
    AsyncCleanupCallback cleanup;
    AsyncTickCallback tick = nullptr;
    void* userData;
    char* url = nullptr;
    int32_t id;
    std::atomic<int32_t> httpStatus{200};
    int32_t headerMap = -1;
    uint8_t* buffer = nullptr;
    uint32_t bufferSize = 0;
    std::atomic<uint32_t> received{0};
    std::atomic<int32_t> contentLength{-1};
};

// "HttpMutex", made on first use by whichever thread needs it first.
CMutex* HttpMutex_Get();
void HttpMutex_Unlock();

// The id the next context will take. A service that must tell the script
// its request's id reads it just before making the context.
int32_t Async_NextRequestId();
// Takes the next id without making a context, for a service that answers
// later through an event of its own (or never).
int32_t Async_TakeRequestId();

// Hands a finished map to the game as asynchronous event `kind`, from any
// thread: posted events are appended, so they arrive in the order they were
// posted. The map belongs to the list from here on. The `Ex` form also
// frees the buffer `buffer` (when 0 or more) after the event.
HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map, int32_t kind);
HTTP_REQ_CONTEXT* Async_PostEventEx(int32_t map, int32_t buffer, int32_t kind);

// Unlinks a context (nothing when it is not in the list) and deletes it.
void HttpRequest_Remove(HTTP_REQ_CONTEXT* context);

// The head of the list; the caller holds "HttpMutex" while it follows it.
HTTP_REQ_CONTEXT* Async_FirstRequest();

// Takes a context out of the list without deleting it (nothing when it is
// not there); the caller holds "HttpMutex".
void Async_Unlink(HTTP_REQ_CONTEXT* context);

// Every context still waiting is cleaned up and deleted without an event
// (at exit, once no worker fills a context any more: `Async_Shutdown`).
void Async_FreeRequests();
