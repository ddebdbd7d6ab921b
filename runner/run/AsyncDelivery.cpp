/*
 * Turns the request list into asynchronous events once per step. Every context gets its tick
 * callback first; after that, a receiving context with a process callback gets a progress event,
 * and a complete one is delivered. Delivery unlinks the context, lets its process callback build
 * the event map and pick the event kind, runs its cleanup and deletes it. Because handlers run
 * during delivery, the walk starts again from the head after every completed context.
 */
#include "runner/run/AsyncDelivery.h"

#include <cstdint>

#include "runner/run/Step.h"
#include "runner/support/AsyncRequest.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"

namespace {

// The progress event of a context that is receiving.
void DeliverProgress(HTTP_REQ_CONTEXT* context)
{
    // Five name and value pairs, each with a number and a text, one of them null; "url" is the
    // only entry that is given as text. A status of 1 marks a progress event.
    const int32_t map = DsMap_CreateWithEntries(5, "id", double(context->id), nullptr, "status", 1.0, nullptr, "url",
                                                0.0, context->url != nullptr ? context->url : "", "contentLength",
                                                double(context->contentLength.load()), nullptr, "sizeDownloaded",
                                                double(context->received.load()), nullptr);
    Async_Deliver(map, ASYNC_EVENT_HTTP);
}

void DeliverComplete(HTTP_REQ_CONTEXT* context)
{
    // The context leaves the list before any handler runs, so no walk can reach it once it is
    // deleted below.
    Async_Unlink(context);
    AsyncLoadMap.asyncLoad = -1;
    if (context->process != nullptr) {
        int32_t map = -1;
        // The callback fills in `map` and answers the event kind; a callback that does not fill it
        // in sends -1.
        const int32_t kind = context->process(context, context->userData, &map);
        Async_Deliver(map, kind);
    }
    AsyncLoadMap.asyncLoad = -1;
    if (context->cleanup != nullptr)
        context->cleanup(context);
    delete context;
}

}  // namespace

void Async_ProcessRequests()
{
    HTTP_REQ_CONTEXT* context = Async_FirstRequest();
    while (context != nullptr) {
        if (context->tick != nullptr)
            context->tick(context);
        // The state is read after the tick, so a request that the tick finishes is delivered in
        // the same walk.
        const int32_t state = context->state;
        if (state == REQUEST_RECEIVING && context->process != nullptr) {
            DeliverProgress(context);
        } else if (state == REQUEST_COMPLETE) {
            DeliverComplete(context);
            // A handler may have changed the list anywhere: start again.
            context = Async_FirstRequest();
            continue;
        }
        // Only contexts still alive get here, so reading `next` never touches a deleted context.
        context = context->next;
    }
}
