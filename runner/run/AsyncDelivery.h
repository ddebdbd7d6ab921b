#pragma once
// The asynchronous stage of the step: the walk of the request list
// (runner/support/AsyncRequest.h) that turns finished contexts into
// asynchronous events and gives receiving ones their progress events.

// The stage's walk; the caller holds "HttpMutex" and then "DsMutex".
void Async_ProcessRequests();
