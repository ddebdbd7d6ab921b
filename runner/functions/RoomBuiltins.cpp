// The room built-ins: scripts change the room resources that running rooms
// are built from, add rooms and add stored instances and tiles.
#include <algorithm>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/data/GameHeader.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/room/Camera.h"
#include "runner/room/CameraManager.h"
#include "runner/room/Room.h"
#include "runner/room/RoomTable.h"

namespace room_builtins {
namespace {

using Args = RValue*;

// Every room built-in here takes the room index as its first argument.
CRoom* RoomArg(Args args) { return Room_Get(VXGI32(args, 0)); }
// Bounds both the `views` and the `backgrounds` arrays, which are indexed by the same slot below.
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < ROOM_VIEW_COUNT; }

// The braces keep a statement list such as the background colour's two assignments wholly under
// the null test; a missing room does nothing.
#define CHANGE(name, stmt)                                       \
    void name(RValue&, CInstance*, CInstance*, int, Args args)   \
    {                                                            \
        CRoom* room = RoomArg(args);                             \
        if (room != nullptr) {                                   \
            stmt;                                                \
        }                                                        \
    }

// The new text is copied before the old is freed, so a `with` that points into the old text is
// still read intact; a null `with` leaves the field null.
void ReplaceText(char** text, const char* with)
{
    char* copy = with != nullptr ? VM_CopyString(with) : nullptr;
    MemoryManager_Free(*text);
    *text = copy;
}

// Width and height are taken as integers; caption and creation code are replaced through
// `ReplaceText`, so the room owns its own copies.
CHANGE(F_RoomSetWidth, room->width = VXGI32(args, 1))
CHANGE(F_RoomSetHeight, room->height = VXGI32(args, 1))
CHANGE(F_RoomSetCaption, ReplaceText(&room->caption, VXGS(args, 1)))
CHANGE(F_RoomSetPersistent, room->persistent = VXGB(args, 1))
CHANGE(F_RoomSetCode, ReplaceText(&room->creationCodeText, VXGS(args, 1)))
CHANGE(F_RoomSetBackgroundColour, room->colour = VXGI32(args, 1); room->showColour = VXGB(args, 2))
CHANGE(F_RoomSetViewEnabled, room->enableViews = VXGB(args, 1))
CHANGE(F_RoomTileClear, room->ClearStoredTiles())

#undef CHANGE

void F_RoomExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Room_Exists(VXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_RoomGetName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Value_SetString(&result, Room_GetName(VXGI32(args, 0)));
}

void F_RoomSetBackground(RValue&, CInstance*, CInstance*, int, Args args)
{
    // A missing room or a slot outside the view range leaves every background untouched.
    CRoom* room = RoomArg(args);
    const int32_t slot = VXGI32(args, 1);
    if (room == nullptr || !ValidSlot(slot))
        return;
    RoomBackground& b = room->backgrounds[slot];
    // Arguments 2 to 11 fill the slot, which is why the built-in is registered with 12.
    b.visible = VXGB(args, 2);
    b.foreground = VXGB(args, 3);
    b.index = VXGI32(args, 4);
    b.x = VXGF(args, 5);
    b.y = VXGF(args, 6);
    b.tileH = VXGB(args, 7);
    b.tileV = VXGB(args, 8);
    b.hspeed = VXGF(args, 9);
    b.vspeed = VXGF(args, 10);
    b.alpha = VXGF(args, 11);
    // The scales are not script values: each call resets them to 1.
    b.xscale = 1.0f;
    b.yscale = 1.0f;
}

void F_RoomSetView(RValue&, CInstance*, CInstance*, int, Args args)
{
    // Sixteen values, indices 0 to 15, matching the registration; only games with the older object
    // model register this.
    CRoom* room = RoomArg(args);
    const int32_t slot = VXGI32(args, 1);
    if (room == nullptr || !ValidSlot(slot))
        return;
    RoomView& v = room->views[slot];
    v.enabled = VXGB(args, 2);
    v.viewX = VXGF(args, 3);
    v.viewY = VXGF(args, 4);
    v.viewW = VXGF(args, 5);
    v.viewH = VXGF(args, 6);
    v.portX = VXGI32(args, 7);
    v.portY = VXGI32(args, 8);
    v.portW = VXGI32(args, 9);
    v.portH = VXGI32(args, 10);
    v.borderX = VXGI32(args, 11);
    v.borderY = VXGI32(args, 12);
    v.speedX = VXGI32(args, 13);
    v.speedY = VXGI32(args, 14);
    v.followObject = VXGI32(args, 15);
}

void F_RoomSetViewport(RValue&, CInstance*, CInstance*, int, Args args)
{
    CRoom* room = RoomArg(args);
    const int32_t slot = VXGI32(args, 1);
    if (room == nullptr || !ValidSlot(slot))
        return;
    // Only the enabled flag and the port fields change; the view area, border, speed and follow
    // fields keep their earlier values.
    RoomView& v = room->views[slot];
    v.enabled = VXGB(args, 2);
    v.portX = VXGI32(args, 3);
    v.portY = VXGI32(args, 4);
    v.portW = VXGI32(args, 5);
    v.portH = VXGI32(args, 6);
}

void F_RoomGetViewport(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CRoom* room = RoomArg(args);
    const int32_t slot = VXGI32(args, 1);
    // A missing room or bad slot still answers an array, of five zeros.
    double values[5] = {};
    if (room != nullptr && ValidSlot(slot)) {
        const RoomView& v = room->views[slot];
        values[0] = v.enabled ? 1 : 0;
        values[1] = v.portX;
        values[2] = v.portY;
        values[3] = v.portW;
        values[4] = v.portH;
    }
    // The old contents of the result are released before it becomes a new array.
    Value_Release(&result);
    result.kind = VALUE_ARRAY;
    result.pArray = RefArray_Create(&result);
    // The elements are written from index 4 down to 0: enabled, then the port x, y, width and
    // height.
    for (int32_t i = 4; i >= 0; --i) {
        RValue number;
        number.kind = VALUE_NUMBER;
        number.val = values[i];
        Value_ArraySetElement(&result, &number, i);
    }
}

void F_RoomGetCamera(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CRoom* room = RoomArg(args);
    const int32_t slot = VXGI32(args, 1);
    // -1 answers a missing room or a slot out of range.
    Builtin_SetNumber(result, room != nullptr && ValidSlot(slot) ? room->views[slot].cameraId : -1);
}

void F_RoomSetCamera(RValue&, CInstance*, CInstance*, int, Args args)
{
    CRoom* room = RoomArg(args);
    const int32_t slot = VXGI32(args, 1);
    // The camera id is stored as given; nothing checks that such a camera exists.
    if (room != nullptr && ValidSlot(slot))
        room->views[slot].cameraId = VXGI32(args, 2);
}

// The new room's index is the result.
void F_RoomAdd(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, Room_Add()); }

// The copy's cameras belong to the copy: ending the current room must not
// free them.
void F_RoomDuplicate(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // A missing source answers -1 without an error message, unlike the path built-ins.
    const int32_t source = VXGI32(args, 0);
    if (!Room_Exists(source)) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    const int32_t copy = Room_Duplicate(source);
    CRoom* room = Room_Get(copy);
    // The `room != nullptr` test in the loop condition skips the loop when the copy cannot be
    // fetched; an id of -1 marks a view with no camera.
    for (int32_t slot = 0; room != nullptr && slot < ROOM_VIEW_COUNT; ++slot) {
        CCamera* camera = room->views[slot].cameraId != -1 ? CameraManager.GetCamera(room->views[slot].cameraId)
                                                           : nullptr;
        if (camera != nullptr)
            camera->temporary = false;
    }
    Builtin_SetNumber(result, copy);
}

void F_RoomAssign(RValue&, CInstance*, CInstance*, int, Args args)
{
    // A failed assignment only shows a message and sets no result.
    if (!Room_Assign(VXGI32(args, 0), VXGI32(args, 1)))
        Error_Show("Error assigning a room.", false);
}

void F_RoomInstanceAdd(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The x and y are read as floats and truncated toward zero, e.g. 10.9 gives 10; the object
    // index at 3 is read as an integer, and a missing room answers -1.
    CRoom* room = RoomArg(args);
    Builtin_SetNumber(result, room != nullptr ? room->AddStoredInstance(int32_t(VXGF(args, 1)),
                                                                        int32_t(VXGF(args, 2)), VXGI32(args, 3))
                                              : -1);
}

// Stored instances stay: clearing them does nothing.
void F_RoomInstanceClear(RValue&, CInstance*, CInstance*, int, Args) {}

// Shared by both tile built-ins, which differ only in the scales and blend they pass.
void AddTile(RValue& result, Args args, float xscale, float yscale, uint32_t blend)
{
    // The background is checked before the room: a missing background shows a message and answers
    // -1, while a missing room answers -1 silently.
    const int32_t background = VXGI32(args, 1);
    if (!Background_Exists(background)) {
        Error_Show("Background does not exist.", false);
        Builtin_SetNumber(result, -1.0);
        return;
    }
    CRoom* room = RoomArg(args);
    // Indices 2 to 8 are read as integers, after the background at index 1.
    Builtin_SetNumber(result, room != nullptr ? room->AddStoredTile(background, VXGI32(args, 2), VXGI32(args, 3),
                                                                    VXGI32(args, 4), VXGI32(args, 5),
                                                                    VXGI32(args, 6), VXGI32(args, 7),
                                                                    VXGI32(args, 8), xscale, yscale, blend)
                                              : -1);
}

void F_RoomTileAdd(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Unit scales and an all-ones blend colour.
    AddTile(result, args, 1.0f, 1.0f, 0xFFFFFFFFu);
}

void F_RoomTileAddExt(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Clamping keeps the scaled alpha within 0 to 255, so the shift fills only the top byte; e.g.
    // 0.5 gives 127 after truncating 127.5, for a blend of 0x7FFFFFFF.
    const float alpha = std::clamp(VXGF(args, 11), 0.0f, 1.0f);
    // The scales come from indices 9 and 10, making twelve values with the alpha at 11.
    AddTile(result, args, VXGF(args, 9), VXGF(args, 10), uint32_t(alpha * 255.0f) << 24 | 0xFFFFFFu);
}

}  // namespace
}  // namespace room_builtins

void Resource_RegisterRoomBuiltins()
{
    using namespace room_builtins;
    // The object model decides between the old view built-in and the newer viewport and camera
    // built-ins.
    const bool newer = Game_NewObjectModel();
    // `room_name` and `room_get_name` share one handler.
    Function_Register("room_name", F_RoomGetName, 1);
    Function_Register("room_exists", F_RoomExists, 1);
    Function_Register("room_get_name", F_RoomGetName, 1);
    Function_Register("room_set_width", F_RoomSetWidth, 2);
    Function_Register("room_set_height", F_RoomSetHeight, 2);
    Function_Register("room_set_caption", F_RoomSetCaption, 2);
    Function_Register("room_set_persistent", F_RoomSetPersistent, 2);
    Function_Register("room_set_code", F_RoomSetCode, 2);
    Function_Register("room_set_background_color", F_RoomSetBackgroundColour, 3);
    Function_Register("room_set_background_colour", F_RoomSetBackgroundColour, 3);
    Function_Register("room_set_background", F_RoomSetBackground, 12);
    // Exactly one of the two view families is registered for a game.
    if (!newer) {
        Function_Register("room_set_view", F_RoomSetView, 16);
    } else {
        Function_Register("room_set_viewport", F_RoomSetViewport, 7);
        Function_Register("room_get_viewport", F_RoomGetViewport, 2);
    }
    Function_Register("room_set_view_enabled", F_RoomSetViewEnabled, 2);
    Function_Register("room_add", F_RoomAdd, 0);
    Function_Register("room_duplicate", F_RoomDuplicate, 1);
    Function_Register("room_assign", F_RoomAssign, 2);
    Function_Register("room_instance_add", F_RoomInstanceAdd, 4);
    Function_Register("room_instance_clear", F_RoomInstanceClear, 1);
    Function_Register("room_tile_add", F_RoomTileAdd, 9);
    Function_Register("room_tile_add_ext", F_RoomTileAddExt, 12);
    Function_Register("room_tile_clear", F_RoomTileClear, 1);
    // Camera ids are reachable from scripts only with the newer object model.
    if (newer) {
        Function_Register("room_get_camera", F_RoomGetCamera, 2);
        Function_Register("room_set_camera", F_RoomSetCamera, 3);
    }
}
