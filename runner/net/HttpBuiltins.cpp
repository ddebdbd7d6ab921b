// The http_* built-ins and their result handlers.
#include "runner/net/HttpBuiltins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/net/HttpClient.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"
#include "runner/support/BufferManager.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

namespace {

bool IsHttpUrl(const char* url)
{
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

const char* UrlOf(const HTTP_REQ_CONTEXT* context) { return context->url != nullptr ? context->url : ""; }

// 0 when bytes arrived, else -1; a body the runner cut off (over the size
// limit, or stalled) is a failure whatever part of it came.
double ReceivedStatus(const HTTP_REQ_CONTEXT* context)
{
    // The downcast relies on each context these handlers receive being a HTTP_REQ_CONTEXT_FULL.
    const bool cutShort = static_cast<const HTTP_REQ_CONTEXT_FULL*>(context)->cutShort;
    return context->received > 0 && !cutShort ? 0.0 : -1.0;
}

// Each map entry is passed as a key, a number and a text, the text being null for a numeric entry;
// the leading 6 is the entry count.
int32_t Http_TextResult(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap)
{
    const uint32_t received = context->received;
    // The body is copied with its length, but it reaches the map as a C string, so a zero byte in
    // it ends the result text.
    const std::string text(reinterpret_cast<const char*>(context->buffer), context->buffer != nullptr ? received : 0);
    *outMap = DsMap_CreateWithEntries(6, "id", double(context->id), nullptr, "url", 0.0, UrlOf(context), "result", 0.0,
                                      text.c_str(), "http_status", double(context->httpStatus.load()), nullptr,
                                      "response_headers", double(context->headerMap), nullptr, "status",
                                      ReceivedStatus(context), nullptr);
    // Every text request here is started with null user data, so this free does nothing for them.
    std::free(userData);
    return ASYNC_EVENT_HTTP;
}

int32_t Http_FileResult(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap)
{
    // The saved path is not freed here: Http_FileCleanup owns it.
    const char* path = static_cast<const char*>(userData);
    const HTTP_REQ_CONTEXT_FULL* full = static_cast<HTTP_REQ_CONTEXT_FULL*>(context);
    // A transfer that failed writes nothing: the file keeps what it held.
    const bool written = path != nullptr && full->errorText == nullptr &&
                         LoadSave_WriteFile(path, context->buffer, context->received);
    *outMap = DsMap_CreateWithEntries(6, "id", double(context->id), nullptr, "url", 0.0, UrlOf(context), "result", 0.0,
                                      path != nullptr ? path : "", "http_status", double(context->httpStatus.load()),
                                      nullptr, "response_headers", double(context->headerMap), nullptr, "status",
                                      written ? 0.0 : -1.0, nullptr);
    return ASYNC_EVENT_HTTP;
}

// The saved path belongs to the context: freed after its event, and also
// when shutting down drops a request that never finished.
void Http_FileCleanup(HTTP_REQ_CONTEXT* context)
{
    std::free(context->userData);
    context->userData = nullptr;
}

// The answer goes into the buffer the script named, at its position; the
// buffer was held for the request so that it could not be freed meanwhile.
int32_t Http_BufferResult(HTTP_REQ_CONTEXT* context, void* userData, int32_t* outMap)
{
    // The buffer index travels inside the user data pointer itself, packed by F_HttpRequest.
    const int32_t index = int32_t(reinterpret_cast<intptr_t>(userData));
    const uint32_t received = context->received;
    double position = -1;
    // If the buffer is gone by now, nothing is copied and the result position stays -1.
    if (IBuffer* buffer = Buffer_GetByIndex(index)) {
        // This undoes the hold taken in F_HttpRequest; the guard keeps the count from going below
        // zero.
        if (buffer->referenceCount > 0)
            --buffer->referenceCount;
        if (received > 0 && context->buffer != nullptr) {
            // Bytes are written at the buffer's cursor; growing is allowed for a grow buffer or
            // one of size 0, wrapping for a wrap buffer, and a negative answer leaves the cursor
            // where it was.
            const int64_t end =
                IBuffer_CopyMemory(buffer, context->buffer, received, 0, received, buffer->cursor,
                                   buffer->kind == BUFFER_KIND_GROW || buffer->size == 0,
                                   buffer->kind == BUFFER_KIND_WRAP, false);
            if (end >= 0)
                buffer->cursor = end;
        }
        position = double(buffer->cursor);
    }
    *outMap = DsMap_CreateWithEntries(8, "id", double(context->id), nullptr, "url", 0.0, UrlOf(context), "result",
                                      position, nullptr, "http_status", double(context->httpStatus.load()), nullptr,
                                      "response_headers", double(context->headerMap), nullptr, "contentLength",
                                      double(received), nullptr, "sizeDownloaded", double(received), nullptr,
                                      "status", ReceivedStatus(context), nullptr);
    return ASYNC_EVENT_HTTP;
}

void SetId(RValue& result, int32_t id) { Builtin_SetNumber(result, double(id)); }

void F_HttpGet(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    // Http_Used is set even when the URL is then refused.
    Http_Used = true;
    Builtin_SetNumber(result, -1);
    const char* url = VXGS(args, 0);
    if (!IsHttpUrl(url))
        return;
    // The id is taken before the request starts and is what the script receives.
    const int32_t id = Async_NextRequestId();
    LoadSave_HttpGet(url, Http_TextResult, nullptr, nullptr);
    SetId(result, id);
}

void F_HttpGetFile(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Http_Used = true;
    Builtin_SetNumber(result, -1);
    const char* url = VXGS(args, 0);
    if (!IsHttpUrl(url))
        return;
    const char* name = VXGS(args, 1);
    char path[1024];
    // A name the sandbox refuses still makes the request; its event then
    // reports that nothing was written.
    char* target = name != nullptr && ResolveSavePath(path, sizeof path, name) ? strdup(path) : nullptr;
    const int32_t id = Async_NextRequestId();
    LoadSave_HttpGet(url, Http_FileResult, Http_FileCleanup, target);
    SetId(result, id);
}

void F_HttpPostString(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Http_Used = true;
    Builtin_SetNumber(result, -1);
    const char* url = VXGS(args, 0);
    if (!IsHttpUrl(url))
        return;
    const char* body = VXGS(args, 1);
    const int32_t id = Async_NextRequestId();
    LoadSave_HttpPost(url, body != nullptr ? body : "", Http_TextResult, nullptr, nullptr);
    SetId(result, id);
}

void F_HttpRequest(RValue& result, CInstance*, CInstance*, int, RValue* args)
{
    Http_Used = true;
    Builtin_SetNumber(result, -1);
    const std::string url = VXGS(args, 0) != nullptr ? VXGS(args, 0) : "";
    const std::string method = VXGS(args, 1) != nullptr ? VXGS(args, 1) : "";
    const int32_t headerMap = VXGI32(args, 2);
    if (!IsHttpUrl(url.c_str()))
        return;
    // An empty method, or one with a space, tab or line break, is refused because it would break
    // the request line.
    if (method.empty() || method.find_first_of(" \t\r\n") != std::string::npos) {
        MainConsole->Output("http_request: method \"%s\" refused\n", method.c_str());
        return;
    }
    // Headers come from the DS map whose id is the third argument; an id with no map adds no
    // headers.
    const std::string headers = Http_BuildHeaderText(headerMap);
    // A string is sent as text; a buffer with content sends its bytes; an
    // empty buffer receives the answer.
    std::string body;
    int32_t target = -1;
    // A numeric fourth argument is a buffer index; any other kind, or an index with no buffer,
    // sends an empty body and expects a text result.
    const uint32_t kind = Value_Kind(&args[3]);
    if (kind == VALUE_STRING) {
        const char* text = Value_GetCString(&args[3]);
        body = text != nullptr ? text : "";
    } else if (kind == VALUE_NUMBER || kind == VALUE_INT32 || kind == VALUE_INT64) {
        const int32_t index = VXGI32(args, 3);
        if (IBuffer* buffer = Buffer_GetByIndex(index)) {
            if (buffer->usedSize > 0 && buffer->data != nullptr)
                body.assign(reinterpret_cast<const char*>(buffer->data), size_t(buffer->usedSize));
            else
                target = index;
        }
    }
    const int32_t id = Async_NextRequestId();
    if (target >= 0) {
        // The hold is taken before the request starts, so the buffer stays held until
        // Http_BufferResult releases it.
        ++Buffer_GetByIndex(target)->referenceCount;
        LoadSave_HttpRequest(url.c_str(), method.c_str(), headers.c_str(), nullptr, 0, Http_BufferResult, nullptr,
                             reinterpret_cast<void*>(intptr_t(target)));
    } else {
        // The body goes out as bytes with an explicit length, so zero bytes from a buffer are sent
        // too.
        LoadSave_HttpRequest(url.c_str(), method.c_str(), headers.c_str(),
                             reinterpret_cast<const uint8_t*>(body.data()), uint32_t(body.size()), Http_TextResult,
                             nullptr, nullptr);
    }
    SetId(result, id);
}

void F_HttpGetRequestCrossorigin(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Always answers the empty string, and the matching setter ignores its argument.
    Value_Release(&result);
    Value_SetString(&result, "");
}

void F_HttpSetRequestCrossorigin(RValue&, CInstance*, CInstance*, int, RValue*) {}

struct HttpBuiltin {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Each row gives a script name, its function and its argument count for Function_Register.
const HttpBuiltin kHttpBuiltins[] = {
    {"http_get", F_HttpGet, 1},
    {"http_get_file", F_HttpGetFile, 2},
    {"http_post_string", F_HttpPostString, 2},
    {"http_request", F_HttpRequest, 4},
    {"http_get_request_crossorigin", F_HttpGetRequestCrossorigin, 0},
    {"http_set_request_crossorigin", F_HttpSetRequestCrossorigin, 1},
};

bool HasLineBreak(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

}  // namespace

std::string Http_BuildHeaderText(int32_t mapId)
{
    std::string text;
    // The DS lock is held for the whole walk of the map.
    DsLock lock;
    CDS_Map* map = DsMap_Get(mapId);
    if (map == nullptr)
        return text;
    for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->key)) {
        const std::string name = VXGS(&entry->key, 0) != nullptr ? VXGS(&entry->key, 0) : "";
        const std::string value = VXGS(&entry->value, 0) != nullptr ? VXGS(&entry->value, 0) : "";
        // Empty names, names with a colon, and names or values with a CR or LF are refused and
        // logged, so no entry can inject a header line of its own.
        if (name.empty() || HasLineBreak(name.c_str()) || HasLineBreak(value.c_str()) ||
            name.find(':') != std::string::npos) {
            MainConsole->Output("http_request: header \"%s\" refused\n", name.c_str());
            continue;
        }
        // A Content-Length entry, in any letter case, is dropped without a log.
        if (strcasecmp(name.c_str(), "Content-Length") == 0)
            continue;
        // A map entry Accept with value text/plain gives the line "Accept: text/plain" ending in
        // CR LF.
        text += name + ": " + value + "\r\n";
    }
    return text;
}

void Http_RegisterBuiltins()
{
    for (const HttpBuiltin& b : kHttpBuiltins)
        Function_Register(b.name, b.function, b.argc);
}
