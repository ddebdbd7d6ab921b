/*
 * Writes a game snapshot as a chain of typed buffer items, in a fixed order: run state, globals,
 * camera state, every run-time room, then the virtual keys. Saving writes straight into a buffer
 * or a file. Queuing a load only records a buffer index and takes a reference on that buffer.
 * Game_ApplyPendingLoad does the work in two passes over the same bytes. The first pass reads
 * every section into throwaway probes through a SnapshotReader. If that pass succeeds, the cursor
 * is rewound and the sections are read again into the live game. The two file-level indices below
 * are the only state shared between the queuing calls and the apply.
 */
#include "runner/run/GameState.h"

#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/ValueSerialise.h"
#include "runner/data/GameHeader.h"
#include "runner/core/DebuggerEvents.h"
#include "runner/run/RoomDraw.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Room.h"
#include "runner/core/MainState.h"
#include "runner/run/RoomSwitch.h"
#include "runner/core/StepClock.h"
#include "runner/run/VirtualKeys.h"
#include "runner/support/BufferManager.h"
#include "runner/support/LoadSave.h"
#include "runner/support/SaveSandbox.h"

namespace {

// Always the first item of a snapshot; ReadRunState refuses any buffer whose first int32 differs
// from it.
constexpr int32_t kFormat = 852;

// The snapshot that is applied at the start of the next step: its buffer
// index (the buffer keeps a reference while it waits) and the temporary
// buffer that `Game_Load` read a file into.
int32_t g_pendingIndex = -1;
// Holds -1 while no file load is queued. While it is 0 or more, Game_LoadFromBuffer refuses every
// new load, and Game_ApplyPendingLoad frees this buffer once it has run.
int32_t g_temporaryIndex = -1;

// Wraps x as an int32 RValue with v64 cleared first; true only when the buffer's Write returns 0.
bool PutS32(IBuffer* b, int32_t x)
{
    RValue v;
    v.v64 = 0;
    v.v32 = x;
    v.flags = 0;
    v.kind = VALUE_INT32;
    return b->Write(BUFFER_S32, v) == 0;
}

bool PutF64(IBuffer* b, double x)
{
    RValue v;
    v.val = x;
    v.flags = 0;
    v.kind = VALUE_NUMBER;
    return b->Write(BUFFER_F64, v) == 0;
}

// Converts WriteString's 0-on-success result into true.
bool PutText(IBuffer* b, const std::string& text) { return b->WriteString(text.c_str()) == 0; }

// A connected debugger hears of saves and loads, in the newer format's
// release files.
void TellDebugger(const char* what)
{
    if (Game_NewObjectModel() && GameHeader.debugByte == 0)
        Debug_AddEventMessage(2, what);
}

// Reads typed items of a snapshot; the first failure sticks.
struct SnapshotReader {
    IBuffer* buffer;
    // Once this is false, Number returns 0 and Text returns empty without reading, so a caller can
    // chain many reads and check ok once at the end.
    bool ok = true;

    // Reads one item of the given buffer type and converts it to a double. The value is released
    // on every path, because its kind starts undefined even when the read fails.
    double Number(int32_t type)
    {
        RValue v;
        v.kind = VALUE_UNDEFINED;
        if (ok && buffer->Read(type, v) != 0)
            ok = false;
        const double x = ok ? Value_ToReal(&v) : 0.0;
        Value_Release(&v);
        return x;
    }
    // The double is truncated toward zero.
    int32_t S32() { return int32_t(Number(BUFFER_S32)); }
    double F64() { return Number(BUFFER_F64); }
    std::string Text()
    {
        // ReadString hands back memory from the memory manager. It is copied into a std::string
        // and then freed; a null result counts as a read failure.
        char* text = ok ? buffer->ReadString() : nullptr;
        if (text == nullptr) {
            ok = false;
            return std::string();
        }
        std::string copy = text;
        MemoryManager_Free(text);
        return copy;
    }
    // A count of items at least `itemBytes` each: one the rest of the
    // snapshot could not hold stops the read.
    int32_t Count(int64_t itemBytes)
    {
        // Example: a count of 1000 with itemBytes 4 needs 4000 bytes left. With only 3000 left, ok
        // becomes false and 0 is returned, so a corrupt count cannot drive a long loop.
        const int32_t count = S32();
        if (count < 0 || int64_t(count) * itemBytes > buffer->BytesLeft())
            ok = false;
        return ok ? count : 0;
    }
};

// Carries the run-state section from the read to ApplyRunState, so that no global is touched until
// the snapshot is known to be whole.
struct RunState {
    int32_t gameId = 0, room = -1, roomChange = -1, transition = 0, score = 0, showScore = 0, captionSet = 0;
    std::string captionScore, captionLives, captionHealth;
    int32_t lives = 0, showLives = 0, showHealth = 0, cursorSprite = -1, steps = 0, drawEvents = 1;
    double health = 0;
};

// Reads fields in exactly the order Game_SaveRunState writes them. The game id and the show and
// caption-set switches are read only to advance the cursor; ApplyRunState does not use them.
bool ReadRunState(SnapshotReader& in, RunState* s)
{
    // If the read fails, S32 yields 0, which also differs from kFormat, so both cases stop here
    // before any field is read.
    if (in.S32() != kFormat || !in.ok)
        return false;
    s->gameId = in.S32();
    s->room = in.S32();
    s->roomChange = in.S32();
    s->transition = in.S32();
    s->score = in.S32();
    s->showScore = in.S32();
    s->captionSet = in.S32();
    s->captionScore = in.Text();
    s->lives = in.S32();
    s->showLives = in.S32();
    s->captionLives = in.Text();
    s->health = in.F64();
    s->showHealth = in.S32();
    s->captionHealth = in.Text();
    s->cursorSprite = in.S32();
    s->steps = in.S32();
    s->drawEvents = in.S32();
    return in.ok;
}

// The globals section read and dropped: the slot count must be the game's.
bool CheckGlobals(SnapshotReader& in)
{
    // With no global object, the expected slot count is 0.
    const int32_t expected = Variable_GlobalObject != nullptr ? Variable_GlobalObject->m_slotCount : 0;
    const int32_t count = in.Count(4);
    if (!in.ok)
        return false;
    if (count != expected) {
        // Another game's snapshot: refused without ending this game.
        Error_Show("Save game format has changed", false);
        return false;
    }
    // Each value is read and released straight away; this only validates it and moves the cursor
    // past it.
    for (int32_t i = 0; i < count && in.ok; ++i) {
        RValue value;
        value.kind = VALUE_UNDEFINED;
        in.ok = Value_ReadFromBuffer(&value, in.buffer);
        Value_Release(&value);
    }
    // A second list of 4-byte items follows the values; it is skipped the same way.
    const int32_t flags = in.Count(4);
    for (int32_t i = 0; i < flags && in.ok; ++i)
        in.S32();
    return in.ok;
}

bool CheckCameras(SnapshotReader& in)
{
    // Reads into a scratch manager so the live CameraManager stays untouched; FreeAll releases
    // whatever it built, even after a failed read.
    CCameraManager probe;
    in.ok = in.ok && probe.ReadState(in.buffer);
    probe.FreeAll();
    return in.ok;
}

// The rooms section read into rooms of their own (`link` enters the
// current room's instances into the game's tables); on failure every room
// read is freed.
bool ReadRooms(SnapshotReader& in, int32_t currentRoom, bool link, std::vector<CRoom*>* rooms, int32_t ids[2])
{
    // The count comes first, then the two id counters, then one presence flag per room. If the
    // count read fails, the later reads yield 0 and the loop does not run.
    const int32_t count = in.Count(4);
    ids[0] = in.S32();
    ids[1] = in.S32();
    for (int32_t i = 0; i < count && in.ok; ++i) {
        const int32_t present = in.S32();
        CRoom* room = nullptr;
        if (in.ok && present == 1) {
            room = new CRoom();
            // Only the current room, and only when link is true, enters its instances into the
            // game's tables. The check pass passes false, so its probe rooms stay detached.
            in.ok = room->Deserialise(in.buffer, link && i == currentRoom);
        }
        // Absent slots are pushed as nullptr, so each vector index still equals its room number.
        rooms->push_back(room);
    }
    if (!in.ok) {
        for (CRoom* room : *rooms)
            delete room;
        rooms->clear();
    }
    return in.ok;
}

bool CheckVirtualKeys(SnapshotReader& in)
{
    // Scratch slots on the stack take the virtual-key section, and the read result is all that is
    // kept.
    VirtualKeySlot probe[VIRTUAL_KEY_COUNT];
    in.ok = in.ok && IO_ReadState(in.buffer, probe);
    return in.ok;
}

void ApplyRunState(const RunState& s)
{
    // The room index is set here first, because ApplyRooms picks the current room by
    // Run_CurrentRoomIndex.
    Run_CurrentRoomIndex = s.room;
    Run_RoomChangeCode = s.roomChange;
    Run_TransitionKind = s.transition;
    Run_Score = s.score;
    Run_CaptionScore = s.captionScore;
    Run_Lives = s.lives;
    Run_CaptionLives = s.captionLives;
    Run_Health = s.health;
    Run_CaptionHealth = s.captionHealth;
    Run_CursorSprite = s.cursorSprite;
    Step_Counter = s.steps;
    Run_DrawEnabled = s.drawEvents != 0;
}

void ApplyRooms(std::vector<CRoom*>& rooms, const int32_t ids[2])
{
    // Restores both id counters before the new rooms are installed.
    Room_SetLastInstanceId(ids[0]);
    Room_SetLastTileId(ids[1]);
    Run_ReplaceRuntimeRooms(rooms.data(), int32_t(rooms.size()));
    CRoom* current = Run_RuntimeRoom(Run_CurrentRoomIndex);
    Room_SetCurrent(current);
    // If no room sits at that index, the screen size and the collision structures are left as they
    // were.
    if (current == nullptr)
        return;
    Graphics_UpdateScreenSize();
    // Every active instance of the new current room is added to collision before a single rebuild
    // of the tree.
    for (CInstance* instance = current->active.first; instance != nullptr; instance = instance->next)
        Collision_AddInstance(instance);
    Collision_RebuildTree(true);
}

// Gives back the reference Game_LoadFromBuffer took. When the index names no buffer, only the
// index is cleared.
void DropPending()
{
    if (IBuffer* buffer = Buffer_GetByIndex(g_pendingIndex))
        --buffer->referenceCount;
    g_pendingIndex = -1;
}

}  // namespace

bool Game_SaveRunState(IBuffer* b)
{
    // Must match ReadRunState item for item. Because && short-circuits, the first failed write
    // skips all the writes after it.
    bool ok = PutS32(b, kFormat) && PutS32(b, int32_t(GameHeader.gameId)) && PutS32(b, Run_CurrentRoomIndex) &&
              PutS32(b, Run_RoomChangeCode) && PutS32(b, Run_TransitionKind) && PutS32(b, int32_t(Run_Score));
    // The show and caption-set switches are not script variables of the
    // runner yet: they are kept as off.
    ok = ok && PutS32(b, 0) && PutS32(b, 0) && PutText(b, Run_CaptionScore) && PutS32(b, int32_t(Run_Lives)) &&
         PutS32(b, 0) && PutText(b, Run_CaptionLives) && PutF64(b, Run_Health) && PutS32(b, 0) &&
         PutText(b, Run_CaptionHealth) && PutS32(b, Run_CursorSprite) && PutS32(b, Step_Counter) &&
         PutS32(b, Run_DrawEnabled ? 1 : 0);
    return ok;
}

bool Game_SaveRooms(IBuffer* b)
{
    // Each slot gets a presence flag of 1 or 0, and only present rooms add their own serialised
    // form, so empty slots keep their place.
    const int32_t count = Run_RuntimeRoomCount();
    bool ok = PutS32(b, count) && PutS32(b, Room_LastInstanceId()) && PutS32(b, Room_LastTileId());
    for (int32_t i = 0; i < count && ok; ++i) {
        CRoom* room = Run_RuntimeRoom(i);
        ok = PutS32(b, room != nullptr ? 1 : 0) && (room == nullptr || room->Serialise(b));
    }
    return ok;
}

int32_t Game_SaveToBuffer(int32_t index)
{
    IBuffer* b = Buffer_GetByIndex(index);
    if (b == nullptr)
        return 0;
    // The section order here is the order Game_ApplyPendingLoad reads them.
    Game_SaveRunState(b);
    Variable_SaveGlobals(b);
    CameraManager.WriteState(b);
    Game_SaveRooms(b);
    IO_SaveState(b);
    TellDebugger("Save game");
    return 1;
}

bool Game_Save(const char* name)
{
    // A growable buffer is used, and only the bytes up to its cursor go to the file. The buffer is
    // freed whether or not the write succeeded.
    const int32_t index = Buffer_Create(131072, BUFFER_KIND_GROW, 1);
    Game_SaveToBuffer(index);
    IBuffer* b = Buffer_GetByIndex(index);
    const bool written = b != nullptr && LoadSave_WriteFile(name, b->data, uint64_t(b->cursor));
    Buffer_Free(index);
    // The game believes its progress is kept: a failed save is said so.
    if (!written)
        MainConsole->Output("ERROR!!! :: Failed to save game to file: %s\n", name != nullptr ? name : "");
    return written;
}

int32_t Game_LoadFromBuffer(int32_t index)
{
    // A queued file load owns its temporary buffer, so no other load may replace it until it has
    // been applied.
    if (g_temporaryIndex >= 0) {
        MainConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return 0;
    }
    IBuffer* b = Buffer_GetByIndex(index);
    if (b == nullptr) {
        MainConsole->Output("WARNING: No buffer available for %d\n", index);
        return 0;
    }
    // A buffer load queued earlier is replaced: its reference is dropped before the new one is
    // taken.
    DropPending();
    g_pendingIndex = index;
    // This reference keeps the buffer from being deleted until DropPending runs.
    ++b->referenceCount;
    TellDebugger("Load game");
    return 1;
}

int32_t Game_Load(const char* name)
{
    if (name == nullptr) {
        MainConsole->Output("WARNING: Game load failed, null filename passed\n");
        return 0;
    }
    std::string path;
    // The save area's copy wins over the read-only copy. If neither exists, path stays empty, no
    // read is attempted, and the warning names the bare file name.
    if (File_ExistsSavePath(name))
        path = SaveSandbox_WritePath(name);
    else if (File_ExistsReadPath(name))
        path = SaveSandbox_ReadPath(name);
    uint32_t size = 0;
    char* data = path.empty() ? nullptr : LoadSave_LoadWholeFile(path.c_str(), &size);
    if (data == nullptr) {
        MainConsole->Output("WARNING: Game load failed, %s not found\n", path.empty() ? name : path.c_str());
        return 0;
    }
    // If queuing fails, the new buffer is freed at once. On success it is recorded as temporary
    // and freed after the apply.
    const int32_t index = Buffer_CreateFromMemory(data, size, true);
    if (Game_LoadFromBuffer(index) == 0) {
        Buffer_Free(index);
        return 0;
    }
    // This must be set only after Game_LoadFromBuffer, which refuses any load while
    // g_temporaryIndex is 0 or more.
    g_temporaryIndex = index;
    return 1;
}

bool Game_ApplyPendingLoad()
{
    // Covers both cases: nothing queued (index -1) and a queued buffer that no longer exists.
    IBuffer* b = Buffer_GetByIndex(g_pendingIndex);
    if (b == nullptr) {
        g_pendingIndex = -1;
        return false;
    }
    // Every section is read and checked first; only a snapshot that reads
    // whole is applied, so a damaged or foreign one changes nothing.
    const int64_t start = b->cursor;
    SnapshotReader check{b};
    RunState state;
    std::vector<CRoom*> probe;
    int32_t ids[2] = {0, 0};
    // The check pass uses the room index it has just read. It builds every room only to prove it
    // parses, and deletes them below.
    bool whole = ReadRunState(check, &state) && CheckGlobals(check) && CheckCameras(check) &&
                 ReadRooms(check, state.room, false, &probe, ids);
    for (CRoom* room : probe)
        delete room;
    whole = whole && CheckVirtualKeys(check);
    if (whole) {
        // This second pass cannot meet a shorter or different buffer than the first pass did, so
        // its reads repeat the checked ones.
        b->cursor = start;
        SnapshotReader in{b};
        // Reads the run state again, mainly to move the cursor past it; the values match the check
        // pass.
        ReadRunState(in, &state);
        // The current room's active and inactive instances are deleted before the globals and
        // rooms are replaced.
        if (CRoom* current = Room_GetCurrent()) {
            current->DeleteInstances();
            current->DeleteInactiveInstances();
        }
        // These two read through b directly; they advance the same cursor that in reads from.
        Variable_LoadGlobals(b);
        CameraManager.ReadState(b);
        ApplyRunState(state);
        std::vector<CRoom*> rooms;
        if (ReadRooms(in, state.room, true, &rooms, ids))
            ApplyRooms(rooms, ids);
        whole = in.ok && IO_LoadState(b);
    }
    // Runs whether or not the snapshot applied, so a rejected snapshot is discarded rather than
    // tried again next step.
    DropPending();
    if (g_temporaryIndex >= 0) {
        Buffer_Free(g_temporaryIndex);
        g_temporaryIndex = -1;
    }
    return whole;
}
