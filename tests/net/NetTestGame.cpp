/*
 * Builds a one-object game whose five asynchronous events all run Record, and publishes the live
 * game through NetTestGame_Current so the handler can find it. The constructor links the five
 * compiled names to Record, loads o_net from a freshly built data file and sets up the built-in
 * variable table only if it lacks `async_load`. The destructor takes these down again. Record
 * reads the map index through the built-in variable, copies each map entry as text under the
 * data-structure lock, appends a SeenEvent and then hands that event to onEvent.
 */
#include "net/NetTestGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "object/ChunkSupport.h"
#include "runner/core/CodeLink.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/object/EventDispatch.h"
#include "runner/object/EventTable.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/run/Step.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

NetTestGame* NetTestGame_Current = nullptr;

namespace {

std::string ValueText(const RValue& value)
{
    // Strings pass through as they are; any other kind prints its number with %.17g, which
    // round-trips a double: 5 gives "5" and 0.1 gives "0.10000000000000001", so SeenEvent::Number
    // reads back the exact value.
    if (Value_Kind(&value) == VALUE_STRING) {
        const char* text = Value_GetCString(&value);
        return text != nullptr ? text : "";
    }
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", value.val);
    return number;
}

void Record(CInstance*, CInstance*)
{
    NetTestGame* game = NetTestGame_Current;
    // Events that fire while no game is alive are dropped.
    if (game == nullptr)
        return;
    // Read as a script reads it: the built-in variable `async_load`.
    RValue asyncLoad{};
    const BuiltinVariable* variable = Variable_BuiltIn_Get(Variable_BuiltIn_Find("async_load"));
    EXPECT_NE(variable, nullptr);
    if (variable != nullptr)
        variable->getter(nullptr, ARRAY_INDEX_NONE, &asyncLoad);
    // `async_load` holds the map index as a number. The kind is the event's number, e.g. 68, which
    // the socket tests filter on.
    SeenEvent seen{CurrentEvent_Number, int32_t(asyncLoad.val), {}};
    // Confirms the variable reads the map the engine filled.
    EXPECT_EQ(seen.map, AsyncLoadMap.asyncLoad);
    {
        // The lock is held across the whole walk of the map.
        DsLock lock;
        if (CDS_Map* map = DsMap_Get(seen.map)) {
            // FindNext continues from the key of the entry just read.
            for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->key))
                seen.values[ValueText(entry->key)] = ValueText(entry->value);
        }
    }
    game->events.push_back(seen);
    // Runs after the push, so the event is already in `events` when the callback sees it.
    if (game->onEvent != nullptr)
        game->onEvent(game->events.back());
}

// The position of each pair, 0 to 4, is the code index the event list in the constructor refers to
// in its third field.
const CompiledFunctionPair kPairs[] = {
    {"kwl_Object_o_net_Other_60", Record},
    {"kwl_Object_o_net_Other_62", Record},
    {"kwl_Object_o_net_Other_68", Record},
    {"kwl_Object_o_net_Other_72", Record},
    {"kwl_Object_o_net_Other_73", Record},
};
CompiledCodeLink g_link{};

}  // namespace

double SeenEvent::Number(const std::string& key) const
{
    auto found = values.find(key);
    // A missing key gives -12345.0; a value that is not numeric text gives 0, through strtod.
    return found == values.end() ? -12345.0 : std::strtod(found->second.c_str(), nullptr);
}

const std::string& SeenEvent::Text(const std::string& key) const
{
    // Static so that the returned reference stays valid after the call.
    static const std::string missing = "<missing>";
    auto found = values.find(key);
    return found == values.end() ? missing : found->second;
}

NetTestGame::NetTestGame()
{
    // Must equal the five entries of kPairs.
    g_link.codeCount = 5;
    g_link.functions = kPairs;
    CodeLink_Current = &g_link;
    datafile::ObjectDesc object;
    object.name = "o_net";
    object.events = {{EVENT_OTHER, 60, 0}, {EVENT_OTHER, 62, 1}, {EVENT_OTHER, 68, 2}, {EVENT_OTHER, 72, 3},
                     {EVENT_OTHER, 73, 4}};
    datafile::DataFileDesc desc;
    desc.objects = {object};
    const std::vector<uint8_t> image = datafile::DataFile_Build(desc);
    // Only the OBJT chunk of the built image is loaded.
    const ChunkPlace objt = FindChunk(image, "OBJT");
    EXPECT_TRUE(Object_Load(image.data(), image.size(), objt.offset, objt.size, ObjectLoadInputs{}));
    ObjectLists_Rebuild();
    m_instance = new CInstance(0, 0, 100001, 0, true);
    // The table may already be set up elsewhere; it is initialised only when `async_load` is
    // unknown, and only then cleared in the destructor.
    m_ownsVariables = Variable_BuiltIn_Find("async_load") < 0;
    if (m_ownsVariables)
        Variable_BuiltIn_Init();
    // Set last, so Record only sees a fully built game.
    NetTestGame_Current = this;
}

NetTestGame::~NetTestGame()
{
    // Cleared first so that an event during teardown finds no game.
    NetTestGame_Current = nullptr;
    if (m_ownsVariables)
        Variable_BuiltIn_Clear();
    delete m_instance;
    ObjectLists_Free();
    Object_FreeAll();
    CodeLink_Current = nullptr;
}
