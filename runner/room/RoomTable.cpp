/*
 * Keeps the room table as two parallel vectors indexed by room index: room pointers, and name
 * strings that the table owns. A third list holds rooms taken out of the table, which only
 * Room_FreeAll deletes. Room_Load rebuilds both vectors from the ROOM chunk's offset list.
 * Room_Add and Room_Duplicate append rooms under generated names, and Room_Assign swaps a slot's
 * room in place. The first, last, next and previous queries read the header's room order, not the
 * table; every path that grows or empties one vector does the same to the other.
 */
#include "runner/room/RoomTable.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "runner/core/CodeLink.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/NoDestructor.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/graphics/GuiView.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/room/CameraManager.h"
#include "runner/core/RoomChange.h"

namespace {

// The tables are emptied by Room_FreeAll in the shut-down, never at exit: a
// process that ends from inside a run keeps them reachable to the end.
NoDestructor<std::vector<CRoom*>> g_roomStorage;
NoDestructor<std::vector<char*>> g_nameStorage;
std::vector<CRoom*>& g_rooms = *g_roomStorage;
std::vector<char*>& g_names = *g_nameStorage;
// Rooms that left the table (reset, replaced by room_assign), deleted by
// Room_FreeAll.
NoDestructor<std::vector<CRoom*>> g_retiredStorage;
std::vector<CRoom*>& g_retired = *g_retiredStorage;

const char kUndefinedName[] = "<undefined>";

bool InRange(int32_t index)
{
    // A negative index fails the first test, so it never reaches the size_t cast, which would turn
    // -1 into a huge value.
    return index >= 0 && size_t(index) < g_rooms.size();
}

const std::vector<int32_t>& Order()
{
    return GameHeader.roomOrder;
}

// Appends a room under the name "__newroom<index>"; its index.
int32_t AppendNewRoom(CRoom* room)
{
    // The new index is the current size: after a load of 10 slots, the first added room is index
    // 10, named "__newroom10".
    int32_t index = int32_t(g_rooms.size());
    char name[128];
    snprintf(name, sizeof name, "__newroom%d", index);
    room->SetName(name);
    g_rooms.push_back(room);
    g_names.push_back(VM_CopyString(name));
    return index;
}

}  // namespace

CRoom* Room_Get(int32_t index)
{
    return InRange(index) ? g_rooms[size_t(index)] : nullptr;
}

bool Room_Exists(int32_t index)
{
    return Room_Get(index) != nullptr;
}

const char* Room_GetName(int32_t index)
{
    // An in-range slot can still be empty (a zero offset in the chunk) or nameless (a room loaded
    // without a name); both answer the placeholder.
    if (!Room_Exists(index) || g_names[size_t(index)] == nullptr)
        return kUndefinedName;
    return g_names[size_t(index)];
}

int32_t Room_FindByName(const char* name)
{
    if (name == nullptr)
        return -1;
    // A linear scan from 0, so when names repeat the lowest index wins.
    for (size_t i = 0; i < g_rooms.size(); ++i)
        if (g_rooms[i] != nullptr && g_names[i] != nullptr && strcmp(g_names[i], name) == 0)
            return int32_t(i);
    return -1;
}

int32_t Room_Count()
{
    return int32_t(g_rooms.size());
}

int32_t Room_CountLive()
{
    int32_t live = 0;
    for (CRoom* room : g_rooms)
        live += room != nullptr ? 1 : 0;
    return live;
}

int32_t Room_First()
{
    return Order().empty() ? -1 : Order().front();
}

int32_t Room_Last()
{
    return Order().empty() ? -1 : Order().back();
}

int32_t Room_Next(int32_t room)
{
    const std::vector<int32_t>& order = Order();
    if (order.size() < 2)
        return -1;
    // Walks back from the second-to-last entry, so the last entry, which has no successor, never
    // matches, and the latest listed place wins: order {3, 5, 3, 7} gives Room_Next(3) = 7.
    for (size_t i = order.size() - 1; i-- > 0;)
        if (order[i] == room)
            return order[i + 1];
    return -1;
}

int32_t Room_Previous(int32_t room)
{
    const std::vector<int32_t>& order = Order();
    if (order.size() < 2)
        return -1;
    // Walks forward from the second entry, so the first listed place with a predecessor wins:
    // order {3, 5, 3, 7} gives Room_Previous(3) = 5.
    for (size_t i = 1; i < order.size(); ++i)
        if (order[i] == room)
            return order[i - 1];
    return -1;
}

int32_t Room_Add()
{
    CRoom* room = new CRoom;
    room->CreateEmptyRecord();
    return AppendNewRoom(room);
}

bool Room_Assign(int32_t index, int32_t source)
{
    CRoom* from = Room_Get(source);
    if (!Room_Exists(index) || from == nullptr)
        return false;
    CRoom* room = new CRoom;
    room->CopyFrom(from, false, true);
    // The instances made for a room of the table are not in play: they stay
    // out of the current room's collision tree.
    for (CInstance* i = room->active.first; i != nullptr; i = i->next)
        Collision_RemoveInstance(i);
    // The new room takes the slot's table name, so room_assign never renames the slot.
    room->SetName(g_names[size_t(index)]);
    // The old room is put aside rather than deleted, so a pointer to it stays valid until
    // Room_FreeAll.
    g_retired.push_back(g_rooms[size_t(index)]);
    g_rooms[size_t(index)] = room;
    return true;
}

int32_t Room_Duplicate(int32_t source)
{
    CRoom* from = Room_Get(source);
    if (from == nullptr)
        return -1;
    CRoom* room = new CRoom;
    room->ownsRecords = true;
    room->CopyFrom(from, false, false);
    return AppendNewRoom(room);
}

bool Room_Load(const WadChunk& chunk)
{
    if (chunk.size < 4)
        return Wad_Fail(chunk.tag, "the chunk is %u bytes long, too short for its count", chunk.size);
    uint32_t count = Wad_U32At(chunk.payload);
    // Dividing the remaining bytes avoids the overflow that 4 * count could hit; a 12-byte chunk
    // holds at most (12 - 4) / 4 = 2 offsets.
    if (count > (chunk.size - 4) / 4)
        return Wad_Fail(chunk.tag, "its %u room offsets do not fit its %u bytes", count, chunk.size);
    Room_SetLastInstanceId(int32_t(GameHeader.lastInstanceId));
    Room_SetLastTileId(int32_t(GameHeader.lastTileId));
    for (CRoom* room : g_rooms)
        if (room != nullptr)
            g_retired.push_back(room);
    g_rooms.assign(count, nullptr);
    for (char* name : g_names)
        MemoryManager_Free(name);
    g_names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = Wad_U32At(chunk.payload + 4 + 4 * i);
        if (offset == 0)
            continue;
        CRoom* room = new CRoom;
        // The room goes into its slot before it loads, so if a record fails, the part-built room
        // stays in the table for a later reset to retire, and the slots after it stay empty.
        g_rooms[i] = room;
        if (!room->LoadFromData(offset, chunk))
            return false;
        g_names[i] = room->name != nullptr ? VM_CopyString(room->name) : nullptr;
    }
    Camera_SettleFirstFree();
    return true;
}

bool Room_Prepare()
{
    return true;
}

void Room_ResetTables()
{
    Graphics_ResetGUISize();
    for (CRoom* room : g_rooms)
        if (room != nullptr)
            g_retired.push_back(room);
    g_rooms.clear();
    for (char* name : g_names)
        MemoryManager_Free(name);
    g_names.clear();
}

void Room_FreeAll()
{
    Room_SetCurrent(nullptr);
    Room_ResetTables();
    std::vector<CRoom*> rooms;
    // Swapping into a local empties g_retired before the deletes run.
    rooms.swap(g_retired);
    for (CRoom* room : rooms)
        delete room;
}

const char* Room_CurrentName()
{
    // The running room is a copy, which carries no name of its own: the
    // table names it by the index the main loop runs.
    return Room_GetName(Run_CurrentRoomIndex);
}
