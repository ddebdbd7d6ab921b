// HTTP requests over libcurl, one worker thread per running request.
#include "runner/net/HttpClient.h"

#include <curl/curl.h>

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

bool Http_Used = false;

namespace {

struct HttpWorker {
    std::thread thread;
    HTTP_REQ_CONTEXT_FULL* context = nullptr;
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
    std::string headers;  // raw headers of the latest response
    bool badLength = false;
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
    HTTP_REQ_CONTEXT_FULL* context = static_cast<Transfer*>(user)->context;
    const size_t n = size * count;
    const uint32_t received = context->received;
    if (uint64_t(received) + n > UINT32_MAX / 2)
        return 0;
    uint32_t capacity = context->bufferSize;
    while (uint64_t(capacity) - received < n)
        capacity = capacity < 2 ? 2 : capacity + capacity / 2;
    if (!context->GrowBuffer(capacity))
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

void RunTransfer(HTTP_REQ_CONTEXT_FULL* context)
{
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        SetError(context, "InternetConnect", "no transfer handle");
        context->httpStatus = 0;
        return;
    }
    Transfer transfer{context, {}, false};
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
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // No response at all reads as status 0, never as a success.
    context->httpStatus = int32_t(status);
    context->SetResponseHeaders(transfer.headers.c_str());
    if (transfer.badLength)
        SetError(context, "HttpQueryInfo", "the server sent a Content-Length that is not a length");
    else if (code != CURLE_OK)
        SetError(context, status == 0 ? "InternetConnect" : "InternetReadFile",
                 errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code));
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

void StartWorker(HTTP_REQ_CONTEXT_FULL* context)
{
    HttpWorker* worker = new HttpWorker;
    worker->context = context;
    context->state = REQUEST_NEW;
    try {
        worker->thread = std::thread([worker] {
            RunTransfer(worker->context);
            worker->done = true;
        });
    } catch (const std::system_error& error) {
        MainConsole->Output("Create Http Thread: %s\n", error.what());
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
        worker->thread.join();
        HTTP_REQ_CONTEXT_FULL* context = worker->context;
        if (context->errorText != nullptr && Http_Used)
            MainConsole->Output("HttpError:%s\n", context->errorText);
        context->state = REQUEST_COMPLETE;
        delete worker;
        g_workers[i] = g_workers[--g_workerCount];
        g_workers[g_workerCount] = nullptr;
        StartQueuedHttpRequest();
    }
}

int32_t Http_RunningWorkers() { return g_workerCount; }

void Http_JoinAll()
{
    for (int32_t i = 0; i < g_workerCount; ++i) {
        g_workers[i]->thread.join();
        delete g_workers[i];
        g_workers[i] = nullptr;
    }
    g_workerCount = 0;
}
