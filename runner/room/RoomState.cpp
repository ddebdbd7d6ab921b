// The room's part of a saved game state.
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/room/RoomHooks.h"
#include "runner/support/IBuffer.h"

namespace {

struct StateWriter {
    IBuffer* buffer;
    bool ok = true;

    void Put(int32_t type, double number)
    {
        RValue item;
        item.val = number;
        item.kind = VALUE_NUMBER;
        if (buffer->Write(type, item) != 0)
            ok = false;
    }
    void S32(int32_t v) { Put(BUFFER_S32, v); }
    void Bool(bool v) { Put(BUFFER_S32, v ? 1 : 0); }
    void U32(uint32_t v) { Put(BUFFER_U32, v); }
    void F32(float v) { Put(BUFFER_F32, v); }
    void Text(const char* text)
    {
        if (buffer->WriteString(text != nullptr ? text : "") != 0)
            ok = false;
    }
};

struct StateReader {
    IBuffer* buffer;
    bool ok = true;

    RValue Get(int32_t type)
    {
        RValue item;
        if (ok && buffer->Read(type, item) != 0)
            ok = false;
        if (!ok) {
            Value_Release(&item);
            item.val = 0.0;
            item.kind = VALUE_NUMBER;
        }
        return item;
    }
    int32_t S32()
    {
        RValue item = Get(BUFFER_S32);
        return Value_Kind(&item) == VALUE_INT32 ? item.v32 : int32_t(Value_ToInt64(&item));
    }
    bool Bool() { return S32() != 0; }
    uint32_t U32()
    {
        RValue item = Get(BUFFER_U32);
        return Value_Kind(&item) == VALUE_INT64 ? uint32_t(item.v64) : uint32_t(Value_ToInt64(&item));
    }
    float F32()
    {
        RValue item = Get(BUFFER_F32);
        return Value_Kind(&item) == VALUE_NUMBER ? float(item.val) : float(Value_ToReal(&item));
    }
    // A new memory-manager copy, or null (and the read failed).
    char* Text()
    {
        if (!ok)
            return nullptr;
        char* text = buffer->ReadString();
        if (text == nullptr)
            ok = false;
        return text;
    }
    // A count of items of at least `itemBytes` bytes each, refused when the
    // buffer cannot hold that many.
    int32_t Count(int64_t itemBytes)
    {
        int32_t count = S32();
        if (ok && (count < 0 || count > buffer->BytesLeft() / itemBytes))
            ok = false;
        return ok ? count : 0;
    }
};

// Views keep whole numbers of their view rectangle in the saved state.
int32_t WholeView(float value)
{
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return int32_t(value);
}

void WriteBackground(StateWriter& out, const RoomBackground& b)
{
    out.Bool(b.visible);
    out.Bool(b.foreground);
    out.S32(b.index);
    out.F32(b.x);
    out.F32(b.y);
    out.Bool(b.tileH);
    out.Bool(b.tileV);
    out.F32(b.hspeed);
    out.F32(b.vspeed);
    out.F32(b.xscale);
    out.F32(b.yscale);
    out.S32(b.blend);
    out.F32(b.alpha);
}

void ReadBackground(StateReader& in, RoomBackground& b)
{
    b.visible = in.Bool();
    b.foreground = in.Bool();
    b.index = in.S32();
    b.x = in.F32();
    b.y = in.F32();
    b.tileH = in.Bool();
    b.tileV = in.Bool();
    b.hspeed = in.F32();
    b.vspeed = in.F32();
    b.xscale = in.F32();
    b.yscale = in.F32();
    b.blend = in.S32();
    b.alpha = in.F32();
}

void WriteView(StateWriter& out, const RoomView& v)
{
    out.Bool(v.enabled);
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
    v.enabled = in.Bool();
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
    out.Bool(t.visible);
}

RoomTile ReadTile(StateReader& in)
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
    t.visible = in.Bool();
    return t;
}

constexpr int64_t kSmallestItem = 4;
constexpr int64_t kTileBytes = 14 * 4;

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

    ~SavedRoom()
    {
        MemoryManager_Free(caption);
        MemoryManager_Free(creationCodeText);
    }
};

bool ReadSettings(StateReader& in, SavedRoom& s)
{
    s.caption = in.Text();
    s.width = in.S32();
    s.height = in.S32();
    s.speed = in.S32();
    s.persistent = in.Bool();
    s.colour = in.U32();
    s.showColour = in.Bool();
    s.creationCodeText = in.Text();
    for (RoomBackground& b : s.backgrounds)
        ReadBackground(in, b);
    s.enableViews = in.Bool();
    for (RoomView& v : s.views)
        ReadView(in, v);
    int32_t tileCount = in.Count(kTileBytes);
    for (int32_t i = 0; i < tileCount && in.ok; ++i)
        s.tiles.push_back(ReadTile(in));
    return in.ok;
}

}  // namespace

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
    out.Bool(persistent);
    out.U32(uint32_t(colour));
    out.Bool(showColour);
    out.Text(creationCodeText);
    for (const RoomBackground& b : backgrounds)
        WriteBackground(out, b);
    out.Bool(enableViews);
    for (const RoomView& v : views)
        WriteView(out, v);
    out.S32(tileCount);
    for (int32_t i = 0; i < tileCount; ++i)
        WriteTile(out, tiles[i]);
    if (RoomHooks.Layers_Write != nullptr) {
        if (!RoomHooks.Layers_Write(this, buffer))
            out.ok = false;
    } else {
        out.S32(0);
    }
    out.S32(active.count);
    for (CInstance* i = active.first; i != nullptr && out.ok; i = i->next)
        out.ok = i->WriteToBuffer(buffer);
    out.S32(inactive.count);
    for (CInstance* i = inactive.first; i != nullptr && out.ok; i = i->next)
        out.ok = i->WriteToBuffer(buffer);
    return out.ok;
}

bool CRoom::Deserialise(IBuffer* buffer, bool link)
{
    StateReader in{buffer};
    SavedRoom saved;
    if (!ReadSettings(in, saved)) {
        MainConsole->Output("game_load: room state is truncated\n");
        return false;
    }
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
    for (const RoomTile& tile : saved.tiles)
        AppendTile(tile);
    if (RoomHooks.Layers_Read != nullptr) {
        if (!RoomHooks.Layers_Read(this, buffer))
            return false;
    } else if (in.Count(kSmallestItem) != 0 || !in.ok) {
        // Layers without a layer manager to take them: the state cannot be
        // read on.
        MainConsole->Output("game_load: room state holds layers this build cannot read\n");
        return false;
    }
    for (int pass = 0; pass < 2; ++pass) {
        int32_t count = in.Count(kSmallestItem);
        if (!in.ok) {
            MainConsole->Output("game_load: room instance count does not fit the state\n");
            return false;
        }
        for (int32_t n = 0; n < count; ++n) {
            CInstance* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
            if (!instance->ReadFromBuffer(buffer, link)) {
                delete instance;
                return false;
            }
            if (pass == 0) {
                active.Insert(instance);
            } else {
                instance->prev = inactive.last;
                instance->next = nullptr;
                if (inactive.last != nullptr)
                    inactive.last->next = instance;
                else
                    inactive.first = instance;
                inactive.last = instance;
                ++inactive.count;
            }
            if (link) {
                InstanceIdHash.Insert(instance->id, instance);
                if (RoomHooks.Layer_PlaceInstance != nullptr)
                    RoomHooks.Layer_PlaceInstance(this, instance);
            }
        }
    }
    return true;
}
