// The request list and the generic event posting.
#include "runner/support/AsyncRequest.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Mutex.h"
#include "runner/core/Value.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"
#include "runner/support/BufferManager.h"

namespace {

// The list head and the id counter are changed only under HttpMutex. Async_FirstRequest and
// Async_Unlink rely on their callers holding it.
HTTP_REQ_CONTEXT* g_head = nullptr;
int32_t g_nextId = 0;

// Holds "HttpMutex" for a scope.
struct HttpLock {
    HttpLock() { HttpMutex_Get()->Lock(); }
    ~HttpLock() { HttpMutex_Get()->Unlock(); }
    HttpLock(const HttpLock&) = delete;
    HttpLock& operator=(const HttpLock&) = delete;
};

void Unlink(HTTP_REQ_CONTEXT* context)
{
    // Walking the link pointers rather than the nodes removes the head and an inner context with
    // the same code. next is cleared so the removed context names nothing.
    for (HTTP_REQ_CONTEXT** link = &g_head; *link != nullptr; link = &(*link)->next) {
        if (*link == context) {
            *link = context->next;
            context->next = nullptr;
            return;
        }
    }
}

bool IsLinked(const HTTP_REQ_CONTEXT* context)
{
    for (const HTTP_REQ_CONTEXT* c = g_head; c != nullptr; c = c->next)
        if (c == context)
            return true;
    return false;
}

// What a posted event carries. The map is handed to the stage once; from
// then on the record no longer names it, so that a map a handler made in
// the freed slot is never destroyed in its place.
struct AsyncEventRecord {
    // map becomes -1 once the stage has taken it. buffer is -1 when there is nothing to free,
    // which is what Async_PostEvent passes.
    int32_t map;
    int32_t kind;
    int32_t buffer;
};

int32_t AsyncEvent_Process(HTTP_REQ_CONTEXT*, void* userData, int32_t* outMap)
{
    AsyncEventRecord* record = static_cast<AsyncEventRecord*>(userData);
    *outMap = record->map;
    // Cleared so AsyncEvent_Cleanup never destroys the slot that now belongs to the stage.
    record->map = -1;
    return record->kind;
}

void AsyncEvent_Cleanup(HTTP_REQ_CONTEXT* context)
{
    AsyncEventRecord* record = static_cast<AsyncEventRecord*>(context->userData);
    if (record == nullptr)
        return;
    // The map is still owned here only if AsyncEvent_Process never ran, for example when
    // Async_FreeRequests empties the list first.
    if (record->map >= 0)
        DsMap_DestroySlot(record->map);
    if (record->buffer >= 0)
        Buffer_Free(record->buffer);
    delete record;
    context->userData = nullptr;
}

}  // namespace

CMutex* HttpMutex_Get()
{
    // Made on first use and kept for the process: a thread that posts a
    // result may still hold it while the program ends.
    static CMutex* mutex = new CMutex("HttpMutex");
    return mutex;
}

void HttpMutex_Unlock() { HttpMutex_Get()->Unlock(); }

int32_t Async_NextRequestId()
{
    HttpLock lock;
    // Peeks without advancing; the constructor's g_nextId++ later hands this value to the next
    // context made.
    return g_nextId;
}

int32_t Async_TakeRequestId()
{
    HttpLock lock;
    // Answers the current id and advances: with the counter at 4 this answers 4, and the next
    // context gets 5.
    return g_nextId++;
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url_, int32_t bufferSize_, AsyncProcessCallback process_,
                                   AsyncCleanupCallback cleanup_, void* userData_, bool append)
    : process(process_), cleanup(cleanup_), userData(userData_)
{
    HttpLock httpLock;
    // HttpMutex is taken first, then DsMutex, the order every path here keeps. DsMutex is held
    // across DsMap_Create below.
    DsLock dsLock;
    if (bufferSize_ > 0) {
        buffer = static_cast<uint8_t*>(std::malloc(size_t(bufferSize_)));
        // If the allocation fails, buffer stays null and bufferSize 0; the context is still made
        // and linked.
        if (buffer != nullptr) {
            std::memset(buffer, 0xFF, size_t(bufferSize_));
            bufferSize = uint32_t(bufferSize_);
        }
    }
    url = VM_CopyString(url_);
    id = g_nextId++;
    headerMap = DsMap_Create();
    // Appending walks to the tail, so posted events keep their posting order; other contexts go at
    // the head.
    if (append && g_head != nullptr) {
        HTTP_REQ_CONTEXT* tail = g_head;
        while (tail->next != nullptr)
            tail = tail->next;
        tail->next = this;
    } else {
        next = g_head;
        g_head = this;
    }
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT()
{
    HttpLock httpLock;
    std::free(buffer);
    MemoryManager_Free(url);
    if (headerMap >= 0) {
        DsLock dsLock;
        DsMap_DestroySlot(headerMap);
    }
}

bool HTTP_REQ_CONTEXT::GrowBuffer(uint32_t size)
{
    // The buffer never shrinks; on a failed realloc the old buffer and size stay as they were.
    if (size <= bufferSize)
        return true;
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(buffer, size));
    if (grown == nullptr)
        return false;
    buffer = grown;
    bufferSize = size;
    return true;
}

void HTTP_REQ_CONTEXT::SetResponseHeaders(const char* text)
{
    if (text == nullptr)
        return;
    DsLock dsLock;
    CDS_Map* map = DsMap_Get(headerMap);
    if (map == nullptr)
        return;
    const char* line = text;
    while (*line != '\0') {
        // Each line ends at CR or LF, and the separator is the first ": " inside it. For
        // "Content-Type: text/html\r\n" the name is "Content-Type" and the value "text/html"; a
        // status line such as "HTTP/1.1 200 OK" has no ": " and is skipped.
        const size_t length = std::strcspn(line, "\r\n");
        const char* separator = nullptr;
        for (size_t i = 0; i + 1 < length; ++i) {
            if (line[i] == ':' && line[i + 1] == ' ') {
                separator = line + i;
                break;
            }
        }
        if (separator != nullptr) {
            const std::string name(line, separator);
            const std::string value(separator + 2, line + length);
            RValue key = Ds_TextValue(name.c_str());
            RValue stored = Ds_TextValue(value.c_str());
            map->Add(&key, &stored);
            Value_Release(&key);
            Value_Release(&stored);
        }
        line += length;
        while (*line == '\r' || *line == '\n')
            ++line;
    }
}

HTTP_REQ_CONTEXT* Async_PostEventEx(int32_t map, int32_t buffer, int32_t kind)
{
    // Made before the lock is taken; the record holds the map and buffer until the stage or the
    // cleanup takes them.
    AsyncEventRecord* record = new AsyncEventRecord{map, kind, buffer};
    HttpLock lock;
    HTTP_REQ_CONTEXT* context =
        new HTTP_REQ_CONTEXT(nullptr, 0, AsyncEvent_Process, AsyncEvent_Cleanup, record, true);
    // Still under the lock, so the stage never meets it half made.
    context->state = REQUEST_COMPLETE;
    return context;
}

HTTP_REQ_CONTEXT* Async_PostEvent(int32_t map, int32_t kind) { return Async_PostEventEx(map, -1, kind); }

void HttpRequest_Remove(HTTP_REQ_CONTEXT* context)
{
    HttpLock lock;
    // Only the destructor runs here, not the cleanup callback, unlike in Async_FreeRequests.
    if (!IsLinked(context))
        return;
    Unlink(context);
    delete context;
}

HTTP_REQ_CONTEXT* Async_FirstRequest() { return g_head; }

void Async_Unlink(HTTP_REQ_CONTEXT* context) { Unlink(context); }

void Async_FreeRequests()
{
    HttpLock httpLock;
    DsLock dsLock;
    while (g_head != nullptr) {
        HTTP_REQ_CONTEXT* context = g_head;
        // The head moves on before cleanup, so the list never names a context being deleted.
        // Cleanup frees a posted event's map and buffer, then the destructor frees the rest.
        g_head = context->next;
        context->next = nullptr;
        if (context->cleanup != nullptr)
            context->cleanup(context);
        delete context;
    }
}
