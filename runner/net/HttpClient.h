#pragma once
// HTTP and HTTPS requests on worker threads.
//
// Each running request has a thread of its own and its own transfer
// handle; at most `HTTP_MAX_WORKERS` run at once, and a request that finds
// them all busy waits in the request list until the stage reaps a worker,
// oldest first. When a worker has ended, the stage marks its context
// complete, so every started request gives exactly one result event,
// failures included.
//
// The worker fills only its own context: the status, the response headers
// (through "DsMutex"), the body buffer, the received count and the
// announced length. TLS peers are always verified; the CA bundle is the one
// named by CURL_CA_BUNDLE when that is set, else the system's.
//
// Every transfer is bounded: a body longer than `HTTP_BODY_LIMIT` and a
// transfer that moves no byte for `HTTP_STALL_SECONDS` end as failures, and
// shutting down cancels whatever is still open, so no server can hold the
// runner or grow it without end.

#include <cstdint>

#include "runner/support/AsyncRequest.h"

constexpr int32_t HTTP_MAX_WORKERS = 8;
// The body buffer starts at this size and grows by half when full.
constexpr uint32_t HTTP_INITIAL_BUFFER = 131072;
// A stated Content-Length sizes the buffer in one step, up to this much;
// beyond it the buffer grows as the bytes really arrive.
constexpr uint32_t HTTP_PREALLOCATE_LIMIT = 16u * 1024u * 1024u;
// The longest body a request receives (256 MiB): past it the transfer is
// cut off and reported as failed, so an endless body costs at most this
// much memory. A Content-Length above it fails the request before any body
// byte is read.
constexpr uint32_t HTTP_BODY_LIMIT = 256u * 1024u * 1024u;
// A transfer that cannot connect, or moves less than a byte a second, for
// this long ends as failed. The rate is an average over the last few
// seconds, so a transfer that stops dead after some bytes ends a few
// seconds after this.
constexpr int32_t HTTP_STALL_SECONDS = 30;

// What the request sends beside the url.
enum class HttpVerb : int32_t { Get, Post, Custom };

class HTTP_REQ_CONTEXT_FULL : public HTTP_REQ_CONTEXT {
public:
    // `body` (null for none) is copied to the start of the buffer; a body
    // longer than `bufferSize` gets a buffer of exactly its length.
    HTTP_REQ_CONTEXT_FULL(const char* url, uint32_t bufferSize, AsyncProcessCallback process,
                          AsyncCleanupCallback cleanup, void* userData, HttpVerb verb, const char* method,
                          const char* headers, const uint8_t* body, uint32_t bodyLength);
    ~HTTP_REQ_CONTEXT_FULL() override;

    HttpVerb verb;
    char* method = nullptr;   // Custom only
    char* headers = nullptr;  // "Name: value\r\n" lines; Custom only
    uint32_t bodyLength = 0;
    char* errorText = nullptr;  // the last failure, null when none
    // The runner itself ended the transfer (body limit, stall): what was
    // received is not the whole body and the result reports a failure.
    bool cutShort = false;
};

// The three ways of starting a request. Each reads no id: the caller reads
// `Async_NextRequestId` just before. `body` of the custom request is sent
// as `bodyLength` bytes.
void LoadSave_HttpGet(const char* url, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                      void* userData);
void LoadSave_HttpPost(const char* url, const char* body, AsyncProcessCallback process,
                       AsyncCleanupCallback cleanup, void* userData);
void LoadSave_HttpRequest(const char* url, const char* method, const char* headers, const uint8_t* body,
                          uint32_t bodyLength, AsyncProcessCallback process, AsyncCleanupCallback cleanup,
                          void* userData);

// Set by every starter: the reaper logs failed requests from then on.
extern bool Http_Used;

// The stage's first act: every ended worker is joined and its context
// marked complete, and waiting requests start in the freed slots.
void Http_ReapThreads();
// Workers running now.
int32_t Http_RunningWorkers();
// At exit: cancels every open transfer and waits for its worker, which
// ends at once whatever the server does.
void Http_JoinAll();

// At exit, before the data structures go: every open HTTP transfer is
// cancelled and its worker joined (at once, whatever its server does), and
// every context still waiting is cleaned up and deleted without an event.
void Async_Shutdown();

// For tests, so that the limits are reached in moments: a smaller body
// limit and stall time for the requests started from now on; 0 puts back
// the default.
void Http_SetBodyLimit(uint32_t bytes);
void Http_SetStallSeconds(int32_t seconds);
