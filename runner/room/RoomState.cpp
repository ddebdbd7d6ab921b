// The room's part of a saved game state.
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/object/Instance.h"
#include "runner/object/StateRecord.h"
#include "runner/room/Room.h"
#include "runner/room/Layer.h"
#include "runner/support/IBuffer.h"

namespace {

// Views keep whole numbers of their view rectangle in the saved state.
int32_t WholeView(float value)
{
    // Uses the same range test as the record loader: 3.7 gives 3, and NaN or 2147483648.0f gives
    // 0. View positions lose their fractions when saved.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return int32_t(value);
}

// ReadBackground reads the same fields in the same order; the two must change together.
void WriteBackground(StateWriter& out, const RoomBackground& b)
{
    out.Flag(b.visible);
    out.Flag(b.foreground);
    out.S32(b.index);
    out.F32(b.x);
    out.F32(b.y);
    out.Flag(b.tileH);
    out.Flag(b.tileV);
    out.F32(b.hspeed);
    out.F32(b.vspeed);
    out.F32(b.xscale);
    out.F32(b.yscale);
    out.S32(b.blend);
    out.F32(b.alpha);
}

void ReadBackground(StateReader& in, RoomBackground& b)
{
    b.visible = in.Flag();
    b.foreground = in.Flag();
    b.index = in.S32();
    b.x = in.F32();
    b.y = in.F32();
    b.tileH = in.Flag();
    b.tileV = in.Flag();
    b.hspeed = in.F32();
    b.vspeed = in.F32();
    b.xscale = in.F32();
    b.yscale = in.F32();
    b.blend = in.S32();
    b.alpha = in.F32();
}

// The view rectangle is written as whole numbers, which ReadView turns back into floats. Then come
// the port, the angle as a float, and seven integers ending with the surface and camera ids.
void WriteView(StateWriter& out, const RoomView& v)
{
    out.Flag(v.enabled);
    for (float f : {v.viewX, v.viewY, v.viewW, v.viewH})
        out.S32(WholeView(f));
    for (int32_t i : {v.portX, v.portY, v.portW, v.portH})
        out.S32(i);
    out.F32(v.angle);
    for (int32_t i : {v.borderX, v.borderY, v.speedX, v.speedY, v.followObject, v.surfaceId, v.cameraId})
        out.S32(i);
}

void ReadView(StateReader& in, RoomView& v)
{
    v.enabled = in.Flag();
    v.viewX = float(in.S32());
    v.viewY = float(in.S32());
    v.viewW = float(in.S32());
    v.viewH = float(in.S32());
    for (int32_t* i : {&v.portX, &v.portY, &v.portW, &v.portH})
        *i = in.S32();
    v.angle = in.F32();
    for (int32_t* i : {&v.borderX, &v.borderY, &v.speedX, &v.speedY, &v.followObject, &v.surfaceId, &v.cameraId})
        *i = in.S32();
}

// Writes 14 fields, the count kRoomTileBytes is based on. ReadRoomTile reads them in the same
// order.
void WriteTile(StateWriter& out, const RoomTile& t)
{
    out.F32(t.x);
    out.F32(t.y);
    for (int32_t i : {t.background, t.left, t.top, t.width, t.height})
        out.S32(i);
    out.F32(t.depth);
    out.S32(t.id);
    out.F32(t.xscale);
    out.F32(t.yscale);
    out.S32(t.blend);
    out.F32(t.alpha);
    out.Flag(t.visible);
}

RoomTile ReadRoomTile(StateReader& in)
{
    RoomTile t;
    t.x = in.F32();
    t.y = in.F32();
    for (int32_t* i : {&t.background, &t.left, &t.top, &t.width, &t.height})
        *i = in.S32();
    t.depth = in.F32();
    t.id = in.S32();
    t.xscale = in.F32();
    t.yscale = in.F32();
    t.blend = in.S32();
    t.alpha = in.F32();
    t.visible = in.Flag();
    return t;
}

// The smallest size any saved instance can take, used to check that a saved instance count fits
// the remaining state.
constexpr int64_t kSmallestItem = 4;
// Fourteen 4-byte fields per tile, matching WriteTile; used to check the saved tile count.
constexpr int64_t kRoomTileBytes = 14 * 4;

// Everything of the state before the layers, read in full before any of it
// is applied, so that a short state leaves the room as it was.
struct SavedRoom {
    char* caption = nullptr;
    char* creationCodeText = nullptr;
    int32_t width = 0, height = 0, speed = 0;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = false;
    RoomBackground backgrounds[ROOM_BACKGROUND_COUNT];
    bool enableViews = false;
    RoomView views[ROOM_VIEW_COUNT];
    std::vector<RoomTile> tiles;

    // After Deserialise swaps the strings, these fields hold the room's old caption and
    // creation-code text, so those are freed here.
    ~SavedRoom()
    {
        MemoryManager_Free(caption);
        MemoryManager_Free(creationCodeText);
    }
};

// Reads in the order Serialise writes. The tile loop stops at the first failed read, and the
// result is in.ok.
bool ReadSettings(StateReader& in, SavedRoom& s)
{
    s.caption = in.Text();
    s.width = in.S32();
    s.height = in.S32();
    s.speed = in.S32();
    s.persistent = in.Flag();
    s.colour = in.U32();
    s.showColour = in.Flag();
    s.creationCodeText = in.Text();
    for (RoomBackground& b : s.backgrounds)
        ReadBackground(in, b);
    s.enableViews = in.Flag();
    for (RoomView& v : s.views)
        ReadView(in, v);
    // A count that cannot fit the remaining state fails here, before any tile is read.
    int32_t tileCount = in.Count(kRoomTileBytes);
    for (int32_t i = 0; i < tileCount && in.ok; ++i)
        s.tiles.push_back(ReadRoomTile(in));
    return in.ok;
}

}  // namespace

// A room using physics is refused before anything is written. The order is: settings, backgrounds,
// views, tiles, layers, the active count and instances, then the inactive count and instances.
// Deserialise reads in this same order.
bool CRoom::Serialise(IBuffer* buffer)
{
    if (physics) {
        Error_Show("ERROR: game_save unavailable for rooms using physics", true);
        return false;
    }
    StateWriter out{buffer};
    out.Text(caption);
    out.S32(width);
    out.S32(height);
    out.S32(speed);
    out.Flag(persistent);
    out.U32(uint32_t(colour));
    out.Flag(showColour);
    out.Text(creationCodeText);
    for (const RoomBackground& b : backgrounds)
        WriteBackground(out, b);
    out.Flag(enableViews);
    for (const RoomView& v : views)
        WriteView(out, v);
    out.S32(tileCount);
    for (int32_t i = 0; i < tileCount; ++i)
        WriteTile(out, tiles[i]);
    // A layer failure marks the state failed, but the counts are still written. Instance writing
    // stops at the first failed instance.
    if (!Layer_WriteRoomLayers(this, buffer))
        out.ok = false;
    out.S32(active.count);
    for (CInstance* i = active.first; i != nullptr && out.ok; i = i->next)
        out.ok = i->WriteToBuffer(buffer);
    out.S32(inactive.count);
    for (CInstance* i = inactive.first; i != nullptr && out.ok; i = i->next)
        out.ok = i->WriteToBuffer(buffer);
    return out.ok;
}

// Only the settings part is all-or-nothing. From the layers on, a failure returns false with the
// room already partly changed. With link, each instance is entered into the id hash and placed on
// its layer.
bool CRoom::Deserialise(IBuffer* buffer, bool link)
{
    StateReader in{buffer};
    SavedRoom saved;
    if (!ReadSettings(in, saved)) {
        MainConsole->Output("game_load: room state is truncated\n");
        return false;
    }
    // Swapping hands the room the read strings and leaves its old ones in saved, whose destructor
    // frees them.
    std::swap(caption, saved.caption);
    std::swap(creationCodeText, saved.creationCodeText);
    width = saved.width;
    height = saved.height;
    speed = saved.speed;
    persistent = saved.persistent;
    colour = int32_t(saved.colour);
    showColour = saved.showColour;
    for (int i = 0; i < ROOM_BACKGROUND_COUNT; ++i)
        backgrounds[i] = saved.backgrounds[i];
    enableViews = saved.enableViews;
    for (int i = 0; i < ROOM_VIEW_COUNT; ++i)
        views[i] = saved.views[i];
    // Saved tiles are appended after any tiles the room already holds.
    for (const RoomTile& tile : saved.tiles)
        AppendTile(tile);
    // Layers are read from the buffer directly, after the settings in the same stream.
    if (!Layer_ReadRoomLayers(this, buffer))
        return false;
    // Pass 0 reads the active instances and pass 1 the inactive ones, matching the order Serialise
    // writes them.
    for (int pass = 0; pass < 2; ++pass) {
        int32_t count = in.Count(kSmallestItem);
        if (!in.ok) {
            MainConsole->Output("game_load: room instance count does not fit the state\n");
            return false;
        }
        for (int32_t n = 0; n < count; ++n) {
            // The instance's fields all come from ReadFromBuffer, and one that fails to read is
            // deleted before the load stops.
            CInstance* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
            if (!instance->ReadFromBuffer(buffer, link)) {
                delete instance;
                return false;
            }
            if (pass == 0) {
                active.Insert(instance);
            } else {
                // Inactive instances go to the tail of the list, in the same way as
                // AppendInactive, which keeps the saved order.
                instance->prev = inactive.last;
                instance->next = nullptr;
                if (inactive.last != nullptr)
                    inactive.last->next = instance;
                else
                    inactive.first = instance;
                inactive.last = instance;
                ++inactive.count;
            }
            // Without link, instances are kept in the lists only; they are not entered into the id
            // hash or placed on a layer.
            if (link) {
                InstanceIdHash.Insert(instance->id, instance);
                Layer_PlaceInstance(this, instance);
            }
        }
    }
    return true;
}
