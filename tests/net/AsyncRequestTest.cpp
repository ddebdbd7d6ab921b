// The request list: ids, the order in which the stage delivers, progress
// events, maps and buffers after delivery, and the header parser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/NetTestGame.h"
#include "runner/net/HttpClient.h"
#include "runner/support/AsyncRequest.h"
#include "runner/run/Step.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"

namespace {

using ::testing::ElementsAre;

// A map holding only "tag", posted as `kind`.
int32_t Tagged(const char* tag) { return DsMap_CreateWithEntries(1, "tag", 0.0, tag); }

// Each delivered event as its kind and the text under "tag", such as "72:A"; events whose map has
// no tag, like request progress, show as "<missing>".
std::vector<std::string> Tags(const NetTestGame& game)
{
    std::vector<std::string> tags;
    for (const SeenEvent& e : game.events)
        tags.push_back(std::to_string(e.kind) + ":" + e.Text("tag"));
    return tags;
}

TEST(AsyncRequestTest, IdsAreConsecutiveAndAnnouncedBeforeTheContextIsMade)
{
    // The next id is read before any context exists; each new context takes the next id in turn,
    // so the two get announced and announced + 1.
    const int32_t announced = Async_NextRequestId();
    HTTP_REQ_CONTEXT* a = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    HTTP_REQ_CONTEXT* b = new HTTP_REQ_CONTEXT("http://x/", 16, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(a->id, announced);
    EXPECT_EQ(b->id, announced + 1);
    EXPECT_EQ(a->buffer, nullptr);
    ASSERT_EQ(b->bufferSize, 16u);
    // A context given a size of 16 starts with 16 bytes of 0xFF; one given 0 has no buffer.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(b->buffer[i], 0xFF);
    EXPECT_EQ(b->httpStatus, 200);
    EXPECT_EQ(b->contentLength, -1);
    EXPECT_STREQ(b->url, "http://x/");
    EXPECT_NE(DsMap_Get(b->headerMap), nullptr);
    // The header map belongs to the context: removing the context frees it, and removing both
    // leaves the request list empty.
    const int32_t headers = b->headerMap;
    HttpRequest_Remove(a);
    HttpRequest_Remove(b);
    EXPECT_EQ(DsMap_Get(headers), nullptr);
    EXPECT_EQ(Async_FirstRequest(), nullptr);
}

TEST(AsyncRequestTest, PostedEventsArriveInPostingOrderAndTheirMapsGo)
{
    NetTestGame game;
    const int32_t a = Tagged("A");
    // Tags show the kinds as numbers, 72 for ASYNC_EVENT_SAVE_LOAD and 62 for ASYNC_EVENT_HTTP;
    // each map is freed once delivered.
    Async_PostEvent(a, ASYNC_EVENT_SAVE_LOAD);
    Async_PostEvent(Tagged("B"), ASYNC_EVENT_HTTP);
    Async_PostEvent(Tagged("C"), ASYNC_EVENT_SAVE_LOAD);
    Async_ProcessAll();
    EXPECT_THAT(Tags(game), ElementsAre("72:A", "62:B", "72:C"));
    EXPECT_EQ(DsMap_Get(a), nullptr);
    EXPECT_EQ(AsyncLoadMap.asyncLoad, -1);
    EXPECT_EQ(Async_FirstRequest(), nullptr);
    Ds_FreeAll();
}

TEST(AsyncRequestTest, EveryDeliveryRestartsTheWalkSoAReceivingContextAheadReportsAgain)
{
    NetTestGame game;
    HTTP_REQ_CONTEXT* receiving = new HTTP_REQ_CONTEXT("http://r/", 0, [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 0; },
                                                       nullptr, nullptr, false);
    // A context part way through receiving, 4 of 10 bytes, with a callback answering 0. Each
    // posted event delivered restarts the walk of the list, so the context ahead reports progress
    // three times, before A, after A and after B, with status 1.
    receiving->state = REQUEST_RECEIVING;
    receiving->contentLength = 10;
    receiving->received = 4;
    Async_PostEvent(Tagged("A"), ASYNC_EVENT_SAVE_LOAD);
    Async_PostEvent(Tagged("B"), ASYNC_EVENT_SAVE_LOAD);
    Async_ProcessAll();
    EXPECT_THAT(Tags(game), ElementsAre("62:<missing>", "72:A", "62:<missing>", "72:B", "62:<missing>"));
    const SeenEvent& progress = game.events[0];
    EXPECT_EQ(progress.Number("id"), receiving->id);
    EXPECT_EQ(progress.Number("status"), 1);
    EXPECT_EQ(progress.Text("url"), "http://r/");
    EXPECT_EQ(progress.Number("contentLength"), 10);
    EXPECT_EQ(progress.Number("sizeDownloaded"), 4);
    HttpRequest_Remove(receiving);
    Ds_FreeAll();
}

TEST(AsyncRequestTest, AHandlerMayPostAndMakeMapsDuringDelivery)
{
    NetTestGame game;
    // The first event posts another, which arrives in the same pass, and
    // makes a map of its own, which likely reuses the freed slot: the
    // script's map must survive the clean-up of the posted one.
    static int32_t scriptMap;
    scriptMap = -1;
    game.onEvent = [](const SeenEvent& e) {
        if (e.Text("tag") == "first") {
            Async_PostEvent(Tagged("second"), ASYNC_EVENT_HTTP);
            scriptMap = DsMap_Create();
        }
    };
    Async_PostEvent(Tagged("first"), ASYNC_EVENT_HTTP);
    Async_ProcessAll();
    EXPECT_THAT(Tags(game), ElementsAre("62:first", "62:second"));
    EXPECT_NE(DsMap_Get(scriptMap), nullptr);
    Ds_FreeAll();
}

TEST(AsyncRequestTest, AKindBelowSixtyOrNoCallbackGivesNoEventButTheMapStillGoes)
{
    NetTestGame game;
    const int32_t quiet = Tagged("quiet");
    // Kind 59 is below 60, so no event is raised, though the map is still freed.
    Async_PostEvent(quiet, 59);
    // A complete context without a callback leaves the list without giving an event.
    HTTP_REQ_CONTEXT* silent = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    silent->state = REQUEST_COMPLETE;
    Async_ProcessAll();
    EXPECT_TRUE(game.events.empty());
    EXPECT_EQ(DsMap_Get(quiet), nullptr);
    EXPECT_EQ(Async_FirstRequest(), nullptr);
    Ds_FreeAll();
}

TEST(AsyncRequestTest, ResponseHeadersKeepTheFirstOfARepeatedNameAndSkipTheStatusLine)
{
    HTTP_REQ_CONTEXT* context = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    // The status line and the line without a colon add no entry, and the second X-Twice is
    // dropped, leaving Server and the first X-Twice; the null text after adds nothing.
    context->SetResponseHeaders("HTTP/1.1 200 OK\r\nServer: test\r\nX-Twice: first\r\nX-Twice: second\r\nNoColon\r\n\r\n");
    context->SetResponseHeaders(nullptr);
    {
        // The map is read directly here, so the data-structure lock is held for the whole block.
        DsLock lock;
        CDS_Map* map = DsMap_Get(context->headerMap);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetSize(), 2);
        RValue key = Ds_TextValue("X-Twice");
        DsMapEntry* entry = map->Find(&key);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(Value_GetCString(&entry->value), "first");
        // The key is a text value of its own and is released after the lookup.
        Value_Release(&key);
    }
    HttpRequest_Remove(context);
}

TEST(AsyncRequestTest, ShutDownDropsWhatIsStillWaitingWithoutAnEvent)
{
    NetTestGame game;
    const int32_t map = Tagged("late");
    Async_PostEvent(map, ASYNC_EVENT_HTTP);
    new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    // Shutdown empties the request list and frees the posted event's map, delivering nothing.
    Async_Shutdown();
    EXPECT_EQ(Async_FirstRequest(), nullptr);
    EXPECT_EQ(DsMap_Get(map), nullptr);
    EXPECT_TRUE(game.events.empty());
    Ds_FreeAll();
}

}  // namespace
