// What a platform service would feed, driven directly: the achievement
// cache's worker (hand the oldest entry over, drop unknown kinds, retry a
// failed post at the end of the list after 600 steps), the deferred script
// calls, which drop what is not a call and drain, and the result map of a
// finished cloud request. The desktop has no service: these paths run only
// once one is there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/support/AchievementCache.h"
#include "runner/run/ScriptCallbackQueue.h"
#include "runner/functions/ServiceBuiltins.h"
#include "runner/support/DSMap.h"
#include "runner/support/DSStack.h"
#include "runner/support/DataStructures.h"
#include "tests/common/CollectingConsole.h"

namespace {

std::vector<std::string> CachedNames()
{
    std::vector<std::string> names;
    for (const AchievementCacheEntry& entry : AchievementCache_Entries())
        names.push_back(entry.name);
    return names;
}

void Ticks(int n)
{
    for (int i = 0; i < n; ++i)
        AchievementCache_Tick();
}

class ServiceQueues : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saves are refused here (no save area): their lines are kept apart.
        m_savedMain = MainConsole;
        MainConsole = &m_main;
        AchievementCache_Init();
    }
    void TearDown() override
    {
        Achievements_SetAvailable(false);
        AchievementCache_Init();
        ScriptCallbackQueue_Set(-1);
        Ds_FreeAll();
        MainConsole = m_savedMain;
    }

private:
    CollectingConsole m_main;
    tagIConsole* m_savedMain = nullptr;
};

TEST_F(ServiceQueues, TheCacheWorkerPostsOldestFirstAndRetriesAFailureLast)
{
    AchievementCache_Add(1, "first", 0x3F800000u);
    AchievementCache_Add(7, "unknown", 0);
    AchievementCache_Add(2, "board", 12);
    // Unavailable: the worker does not move.
    Ticks(5);
    AchievementCache_PostFinished(true);
    Ticks(1);
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"first", "unknown", "board"}));

    Achievements_SetAvailable(true);
    Ticks(2);  // "first" handed over, then waiting
    EXPECT_EQ(CachedNames().size(), 3u);
    AchievementCache_PostFinished(true);
    Ticks(1);
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"unknown", "board"}));
    Ticks(1);  // an unknown kind is dropped at once, then 600 steps' pause
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"board"}));
    Ticks(601);
    AchievementCache_PostFinished(true);  // nothing handed over yet: ignored
    Ticks(2);
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"board"}));

    AchievementCache_Add(3, "later", 1);
    AchievementCache_PostFinished(false);  // "board" failed
    Ticks(1);
    EXPECT_EQ(CachedNames(), (std::vector<std::string>{"later", "board"}));
}

RValue QueuedNumber(double x)
{
    RValue value;
    value.val = x;
    value.flags = 0;
    value.kind = VALUE_NUMBER;
    return value;
}

TEST_F(ServiceQueues, DeferredCallsDropWhatIsNoCallAndDrain)
{
    const int32_t id = DsTable_Reserve(&DsQueueTable);
    auto* queue = new CDS_Queue();
    DsQueueTable.slots[id] = queue;
    RValue text;
    text.v64 = 0;
    text.flags = 0;
    text.kind = VALUE_STRING;
    Value_InitString(&text, "not a script");
    queue->Enqueue(&text);
    Value_Release(&text);
    for (double x : {-1.0, 3.0, 2.0, 10.0, 20.0, 5.0, 1000.0}) {
        const RValue number = QueuedNumber(x);
        queue->Enqueue(&number);
    }
    ScriptCallbackQueue_Set(id);
    // Script 3 (no such script here) with two arguments, then script 5 with
    // a count past what is left: each is taken whole, nothing runs.
    ScriptCallbackQueue_Process();
    EXPECT_EQ(queue->GetSize(), 0);
}

// The entry of the map under `key` as text: the string, or the number.
std::string Entry(int32_t map, const char* key)
{
    RValue name = Ds_TextValue(key);
    const DsMapEntry* entry = DsMap_Get(map)->Find(&name);
    Value_Release(&name);
    if (entry == nullptr)
        return "<absent>";
    if (Value_Kind(&entry->value) == VALUE_STRING)
        return std::string("'") + Value_GetCString(&entry->value) + "'";
    return std::to_string(int(entry->value.val));
}

struct CloudCase {
    int32_t status;
    const char* error;
    const char* result;
    const char* description;
};

TEST_F(ServiceQueues, ACloudResultCarriesItsDataByStatus)
{
    const CloudCase cases[] = {
        {-2, "'saved text'", "0", "0"},
        {0, "0", "'saved text'", "'slot one'"},
        {3, "0", "0", "'slot one'"},
    };
    const std::string received = "slot onesaved text";
    for (const CloudCase& c : cases) {
        int32_t map = -1;
        EXPECT_EQ(Cloud_AsyncResult(41, c.status, received.data(), int32_t(received.size()), 8, &map), 67);
        ASSERT_NE(DsMap_Get(map), nullptr);
        EXPECT_EQ(Entry(map, "id"), "41");
        EXPECT_EQ(Entry(map, "status"), std::to_string(c.status));
        EXPECT_EQ(Entry(map, "errorString"), c.error) << c.status;
        EXPECT_EQ(Entry(map, "resultString"), c.result) << c.status;
        EXPECT_EQ(Entry(map, "description"), c.description) << c.status;
    }
    // An offset past the bytes received takes them all as the description.
    int32_t map = -1;
    Cloud_AsyncResult(42, 0, received.data(), int32_t(received.size()), 1000, &map);
    EXPECT_EQ(Entry(map, "description"), "'" + received + "'");
    EXPECT_EQ(Entry(map, "resultString"), "0");
}

}  // namespace
