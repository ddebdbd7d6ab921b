// HTTP requests over libcurl, one worker thread per running request.
#include "runner/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Mutex.h"
#include "runner/support/AsyncRequest.h"

bool Http_Used = false;

namespace {

// The limits the next transfers start with (main thread only).
uint32_t g_bodyLimit = HTTP_BODY_LIMIT;
int32_t g_stallSeconds = HTTP_STALL_SECONDS;

struct HttpWorker {
    std::thread thread;
    HTTP_REQ_CONTEXT_FULL* context = nullptr;
    // The worker's own transfer loop, made and freed by the main thread so
    // that shutting down can wake it while the worker waits in it.
    CURLM* multi = nullptr;
    uint32_t bodyLimit = HTTP_BODY_LIMIT;
    int32_t stallSeconds = HTTP_STALL_SECONDS;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
};

// Main thread only: the running workers, `g_workerCount` of them.
HttpWorker* g_workers[HTTP_MAX_WORKERS] = {};
int32_t g_workerCount = 0;

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void SetError(HTTP_REQ_CONTEXT_FULL* context, const char* operation, const char* text)
{
    std::free(context->errorText);
    const std::string line = std::string(operation) + ": " + text;
    context->errorText = strdup(line.c_str());
}

// What the worker keeps while the transfer runs.
struct Transfer {
    HTTP_REQ_CONTEXT_FULL* context;
    uint32_t bodyLimit;
    std::string headers;  // raw headers of the latest response
    bool badLength = false;
    bool overLimit = false;  // the body is (or is announced) longer than the limit
};

bool NameIs(const std::string& line, const char* name)
{
    const size_t n = std::strlen(name);
    return line.size() > n && line[n] == ':' && strncasecmp(line.c_str(), name, n) == 0;
}

// A Content-Length value: only digits, at most 2^31 - 1; else -1.
int64_t ParseLength(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text < '0' || *text > '9')
        return -1;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX)
            return -1;
    }
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    return *text == '\0' ? value : -1;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    Transfer* transfer = static_cast<Transfer*>(user);
    const std::string line(data, size * count);
    // Every response (redirects and interim answers included) starts with
    // its status line; only the last one's headers count.
    if (line.compare(0, 5, "HTTP/") == 0) {
        transfer->headers.clear();
        transfer->context->contentLength = -1;
    }
    transfer->headers += line;
    if (NameIs(line, "Content-Length")) {
        const int64_t length = ParseLength(line.c_str() + std::strlen("Content-Length:"));
        if (length < 0) {
            transfer->badLength = true;
            return 0;  // ends the transfer
        }
        HTTP_REQ_CONTEXT_FULL* context = transfer->context;
        context->contentLength = int32_t(length);
        if (uint64_t(length) > transfer->bodyLimit) {
            transfer->overLimit = true;
            return 0;
        }
        const uint64_t wanted = uint64_t(length) + 1;
        if (wanted > context->bufferSize && wanted <= HTTP_PREALLOCATE_LIMIT)
            context->GrowBuffer(uint32_t(wanted));
    }
    if (line == "\r\n" || line == "\n")
        transfer->context->state = REQUEST_RECEIVING;
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    Transfer* transfer = static_cast<Transfer*>(user);
    HTTP_REQ_CONTEXT_FULL* context = transfer->context;
    const size_t n = size * count;
    const uint32_t received = context->received;
    // Answering less than was given ends the transfer at once.
    if (uint64_t(received) + n > transfer->bodyLimit) {
        transfer->overLimit = true;
        return 0;
    }
    uint64_t capacity = context->bufferSize;
    while (capacity - received < n)
        capacity = capacity < 2 ? 2 : capacity + capacity / 2;
    // Never past the limit, which the bytes so far and these fit within.
    if (!context->GrowBuffer(uint32_t(std::min<uint64_t>(capacity, transfer->bodyLimit))))
        return 0;
    std::memcpy(context->buffer + received, data, n);
    context->received = received + uint32_t(n);
    return n;
}

curl_slist* HeaderList(const HTTP_REQ_CONTEXT_FULL* context)
{
    curl_slist* list = nullptr;
    if (context->verb == HttpVerb::Post)
        list = curl_slist_append(list, "Content-Type: application/x-www-form-urlencoded");
    if (context->headers != nullptr) {
        const char* line = context->headers;
        while (*line != '\0') {
            const size_t length = std::strcspn(line, "\r\n");
            if (length > 0)
                list = curl_slist_append(list, std::string(line, length).c_str());
            line += length;
            while (*line == '\r' || *line == '\n')
                ++line;
        }
    }
    // The transfer states no Expect header of its own: small servers do
    // not answer it and the body would wait for a second.
    return curl_slist_append(list, "Expect:");
}

// Runs the transfer in the worker's own loop until it ends or shutting down
// cancels it; the transfer's result code.
CURLcode Perform(HttpWorker* worker, CURL* curl)
{
    CURLM* multi = worker->multi;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OK;
    for (;;) {
        if (worker->cancel) {
            // The process is ending: nothing it leaves behind is waited for,
            // not even a name lookup still in progress.
            curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        bool ended = running == 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                ended = true;
            }
        }
        if (ended)
            break;
        // Sleeps until the socket is ready, a timer of the transfer is due
        // or shutting down wakes it.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    return code;
}

void RunTransfer(HttpWorker* worker)
{
    HTTP_REQ_CONTEXT_FULL* context = worker->context;
    CURL* curl = worker->multi != nullptr ? curl_easy_init() : nullptr;
    if (curl == nullptr) {
        SetError(context, "InternetConnect", "no transfer handle");
        context->httpStatus = 0;
        return;
    }
    Transfer transfer{context, worker->bodyLimit, {}, false, false};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = HeaderList(context);
    curl_easy_setopt(curl, CURLOPT_URL, context->url);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kilnworks HTTP");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle != nullptr && *bundle != '\0')
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Below one byte a second for the stall time (in either direction, the
    // wait for the answer included) ends the transfer, as does a connection
    // that takes as long to open.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(worker->stallSeconds));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(worker->stallSeconds));
    // The body sits at the start of the buffer, where the answer will be
    // written: it goes out in full before the first answer byte arrives.
    std::string body;
    if (context->bodyLength > 0)
        body.assign(reinterpret_cast<const char*>(context->buffer), context->bodyLength);
    const bool sendsBody = context->verb == HttpVerb::Post || context->bodyLength > 0;
    if (sendsBody) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    if (context->verb == HttpVerb::Custom && context->method != nullptr && std::strcmp(context->method, "GET") != 0 &&
        !(sendsBody && std::strcmp(context->method, "POST") == 0))
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, context->method);
    if (context->verb == HttpVerb::Custom && context->method != nullptr && std::strcmp(context->method, "HEAD") == 0)
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    context->state = context->verb == HttpVerb::Custom && context->method != nullptr &&
                             std::strcmp(context->method, "POST") == 0
                         ? REQUEST_OPENED_POST
                         : REQUEST_OPENED;
    const CURLcode code = Perform(worker, curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // No response at all reads as status 0, never as a success.
    context->httpStatus = int32_t(status);
    context->SetResponseHeaders(transfer.headers.c_str());
    if (transfer.badLength) {
        SetError(context, "HttpQueryInfo", "the server sent a Content-Length that is not a length");
    } else if (transfer.overLimit) {
        SetError(context, "InternetReadFile",
                 ("the body is longer than " + std::to_string(transfer.bodyLimit) + " bytes").c_str());
        context->cutShort = true;
    } else if (code != CURLE_OK) {
        SetError(context, status == 0 ? "InternetConnect" : "InternetReadFile",
                 errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code));
        context->cutShort = code == CURLE_OPERATION_TIMEDOUT;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

// Joins an ended (or cancelled) worker and frees it.
void FreeWorker(HttpWorker* worker)
{
    worker->thread.join();
    if (worker->multi != nullptr)
        curl_multi_cleanup(worker->multi);
    delete worker;
}

void StartWorker(HTTP_REQ_CONTEXT_FULL* context)
{
    HttpWorker* worker = new HttpWorker;
    worker->context = context;
    worker->multi = curl_multi_init();
    worker->bodyLimit = g_bodyLimit;
    worker->stallSeconds = g_stallSeconds;
    context->state = REQUEST_NEW;
    try {
        worker->thread = std::thread([worker] {
            RunTransfer(worker);
            worker->done = true;
        });
    } catch (const std::system_error& error) {
        MainConsole->Output("Create Http Thread: %s\n", error.what());
        if (worker->multi != nullptr)
            curl_multi_cleanup(worker->multi);
        delete worker;
        HttpRequest_Remove(context);
        return;
    }
    g_workers[g_workerCount++] = worker;
}

int32_t WaitingState(HttpVerb verb)
{
    switch (verb) {
    case HttpVerb::Get: return REQUEST_WAITING_GET;
    case HttpVerb::Post: return REQUEST_WAITING_POST;
    default: return REQUEST_WAITING_FULL;
    }
}

bool IsWaiting(int32_t state)
{
    return state == REQUEST_WAITING_POST || state == REQUEST_WAITING_GET || state == REQUEST_WAITING_FULL;
}

void Start(HTTP_REQ_CONTEXT_FULL* context)
{
    Http_Used = true;
    if (g_workerCount >= HTTP_MAX_WORKERS) {
        context->state = WaitingState(context->verb);
        return;
    }
    StartWorker(context);
}

// The request that has waited longest: new ones go to the head, so it is
// the last waiting one in list order.
void StartQueuedHttpRequest()
{
    HTTP_REQ_CONTEXT* oldest = nullptr;
    HttpMutex_Get()->Lock();
    for (HTTP_REQ_CONTEXT* c = Async_FirstRequest(); c != nullptr; c = c->next)
        if (IsWaiting(c->state))
            oldest = c;
    HttpMutex_Get()->Unlock();
    if (oldest != nullptr)
        StartWorker(static_cast<HTTP_REQ_CONTEXT_FULL*>(oldest));
}

}  // namespace

HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* url_, uint32_t bufferSize_, AsyncProcessCallback process_,
                                             AsyncCleanupCallback cleanup_, void* userData_, HttpVerb verb_,
                                             const char* method_, const char* headers_, const uint8_t* body,
                                             uint32_t bodyLength_)
    : HTTP_REQ_CONTEXT(url_, int32_t(bufferSize_), process_, cleanup_, userData_, false), verb(verb_)
{
    method = VM_CopyString(method_);
    headers = VM_CopyString(headers_);
    if (body != nullptr && bodyLength_ > 0 && GrowBuffer(bodyLength_)) {
        std::memcpy(buffer, body, bodyLength_);
        bodyLength = bodyLength_;
    }
}

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL()
{
    MemoryManager_Free(method);
    MemoryManager_Free(headers);
    std::free(errorText);
}

void LoadSave_HttpGet(const char* url, AsyncProcessCallback process, AsyncCleanupCallback cleanup, void* userData)
{
    GlobalInit();
    Start(new HTTP_REQ_CONTEXT_FULL(url, HTTP_INITIAL_BUFFER, process, cleanup, userData, HttpVerb::Get, nullptr,
                                    nullptr, nullptr, 0));
}

void LoadSave_HttpPost(const char* url, const char* body, AsyncProcessCallback process,
                       AsyncCleanupCallback cleanup, void* userData)
{
    GlobalInit();
    const uint32_t length = body != nullptr ? uint32_t(std::strlen(body)) : 0;
    Start(new HTTP_REQ_CONTEXT_FULL(url, HTTP_INITIAL_BUFFER, process, cleanup, userData, HttpVerb::Post, nullptr,
                                    nullptr, reinterpret_cast<const uint8_t*>(body), length));
}

void LoadSave_HttpRequest(const char* url, const char* method, const char* headers, const uint8_t* body,
                          uint32_t bodyLength, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                          void* userData)
{
    GlobalInit();
    Start(new HTTP_REQ_CONTEXT_FULL(url, HTTP_INITIAL_BUFFER, process, cleanup, userData, HttpVerb::Custom, method,
                                    headers, body, bodyLength));
}

void Http_ReapThreads()
{
    for (int32_t i = 0; i < g_workerCount;) {
        HttpWorker* worker = g_workers[i];
        if (!worker->done) {
            ++i;
            continue;
        }
        HTTP_REQ_CONTEXT_FULL* context = worker->context;
        FreeWorker(worker);
        if (context->errorText != nullptr && Http_Used)
            MainConsole->Output("HttpError:%s\n", context->errorText);
        context->state = REQUEST_COMPLETE;
        g_workers[i] = g_workers[--g_workerCount];
        g_workers[g_workerCount] = nullptr;
        StartQueuedHttpRequest();
    }
}

int32_t Http_RunningWorkers() { return g_workerCount; }

void Http_JoinAll()
{
    // Every worker is told first, so that they all end together.
    for (int32_t i = 0; i < g_workerCount; ++i) {
        g_workers[i]->cancel = true;
        if (g_workers[i]->multi != nullptr)
            curl_multi_wakeup(g_workers[i]->multi);
    }
    for (int32_t i = 0; i < g_workerCount; ++i) {
        FreeWorker(g_workers[i]);
        g_workers[i] = nullptr;
    }
    g_workerCount = 0;
}

void Http_SetBodyLimit(uint32_t bytes)
{
    g_bodyLimit = bytes == 0 ? HTTP_BODY_LIMIT : std::min(bytes, HTTP_BODY_LIMIT);
}

void Http_SetStallSeconds(int32_t seconds) { g_stallSeconds = seconds <= 0 ? HTTP_STALL_SECONDS : seconds; }

void Async_Shutdown()
{
    Http_JoinAll();
    Async_FreeRequests();
}
