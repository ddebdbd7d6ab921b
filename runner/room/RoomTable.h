#pragma once
// The room table (every room resource by room index, with its name) and
// the room order (the room indexes that the next and previous room
// built-ins, game restart and the game start follow, read from the game
// header). Out-of-range indexes answer null, false, "<undefined>" or -1;
// nothing here reports an error itself. Main thread only.

#include <cstdint>

class CRoom;
struct WadChunk;

CRoom* Room_Get(int32_t index);
bool Room_Exists(int32_t index);
// The room's name; "<undefined>" for an index out of range or an empty slot.
const char* Room_GetName(int32_t index);
// The name of the room the main loop runs (`Run_CurrentRoomIndex`), or
// "<undefined>" when it runs none.
const char* Room_CurrentName();
// The first slot, from 0, holding a room named exactly `name`; -1 when none.
int32_t Room_FindByName(const char* name);
int32_t Room_Count();
int32_t Room_CountLive();

// The room order. `Room_First` and `Room_Last` answer -1 for an empty order.
int32_t Room_First();
int32_t Room_Last();
// The entry after (before) the room's place in the order; -1 when there is
// none or the room is not in the order.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);

// `room_add`: a new room with an empty owned record, named "__newroom<index>".
int32_t Room_Add();
// `room_assign`: the slot of `index` gets a new room copied from the room of
// `source` with its instances made. The source is looked up before the slot
// changes, so assigning a room onto itself rebuilds it from its own record.
bool Room_Assign(int32_t index, int32_t source);
// `room_duplicate`: a new room owning copies of the source's stored records;
// its index, or -1 when the source holds no room.
int32_t Room_Duplicate(int32_t source);

// The ROOM chunk reader: one room per non-zero record offset. The id
// counters start at the header's last instance and tile ids. False, with
// the load error set, for a damaged chunk or record.
bool Room_Load(const WadChunk& chunk);
// The room step of preparing the game: nothing to do.
bool Room_Prepare();
// Before loading: the tables become empty and the GUI size settings go back
// to their start values. Rooms that leave the table are
// kept aside until `Room_FreeAll`, since a target room may still name one.
void Room_ResetTables();
// No current room; every room of the table and every room put aside is
// deleted; the names are freed.
void Room_FreeAll();

