// The built-in variables of the current room: its size, caption, speed and
// colour, its eight legacy background slots and its eight views. Without a
// current room they read 0 and writes change nothing.
#include <cmath>

#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/data/GameHeader.h"
#include "runner/run/RoomDraw.h"
#include "runner/graphics/Transform.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/functions/VariableBuiltInRules.h"
#include "runner/room/Room.h"
#include "runner/core/GameSpeed.h"

namespace room_vars {
namespace {

using Self = CInstance*;
using Out = RValue*;
using In = const RValue*;

// Room, slot and view integer fields round through BuiltinVar_Rounded, unlike the instance group's
// rounding.
int32_t Rounded(In value) { return BuiltinVar_Rounded(BuiltinVar_Real(value)); }
float Narrow(In value) { return static_cast<float>(BuiltinVar_Real(value)); }
// Background slots and views share this bound, ROOM_VIEW_COUNT; any index outside it, such as 9 or
// -1, reads and writes entry 0.
int32_t Slot(int32_t index) { return index >= 0 && index < ROOM_VIEW_COUNT ? index : 0; }

// A reader of a current-room value; no room reads 0.
template <typename F>
bool ReadRoom(Out out, F read)
{
    // The room is looked up on every access, so the rows always refer to whichever room is current
    // at that moment.
    CRoom* room = Room_GetCurrent();
    // The reader's result is converted to double, so bools, unsigned colours and integers all come
    // back as reals.
    return BuiltinVar_SetReal(out, room != nullptr ? double(read(room)) : 0.0);
}

template <typename F>
bool WriteRoom(F write)
{
    // With no current room the write does nothing and still reports success.
    CRoom* room = Room_GetCurrent();
    if (room != nullptr)
        write(room);
    return true;
}

bool ReadCaption(Out out)
{
    CRoom* room = Room_GetCurrent();
    // A missing room and a null caption both read as the empty string.
    return BuiltinVar_SetText(out, room != nullptr && room->caption != nullptr ? room->caption : "");
}

bool WriteCaption(In value)
{
    CRoom* room = Room_GetCurrent();
    if (room == nullptr)
        return true;
    // A value that is not a string clears the caption instead of being converted to text.
    const char* text = Value_Kind(value) == VALUE_STRING ? Value_GetCString(value) : nullptr;
    // An empty string also stores null, so it reads back as "" exactly as a cleared caption does.
    char* copy = text != nullptr && text[0] != '\0' ? VM_CopyString(text) : nullptr;
    // The old caption is freed and replaced by the copy, which the room then owns.
    MemoryManager_Free(room->caption);
    room->caption = copy;
    return true;
}

bool ReadRoomSpeed(Out out)
{
    // Under the new object model room_speed reports the game-speed clock, not the room's stored
    // speed.
    if (Game_NewObjectModel())
        return BuiltinVar_SetReal(out, GameSpeed.GetFPS());
    return ReadRoom(out, [](CRoom* room) { return room->speed; });
}

// A speed must round to 1 or more; the game-speed clock takes the real as
// it is, the room its whole part.
bool WriteRoomSpeed(In value)
{
    const double speed = BuiltinVar_Real(value);
    // A value that rounds to 0 or below is refused with an error, and false is returned before
    // anything is written.
    if (BuiltinVar_Rounded(speed) <= 0) {
        Error_Show("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    // For example, 30.7 passes its whole value to the clock, under the new object model only,
    // while the room stores trunc(30.7) = 30.
    if (Game_NewObjectModel())
        GameSpeed.SetFPS(speed);
    return WriteRoom([speed](CRoom* room) { room->speed = static_cast<int32_t>(std::trunc(speed)); });
}

bool ReadBackgroundSize(int32_t index, Out out, bool height)
{
    CRoom* room = Room_GetCurrent();
    int32_t width = 0, tall = 0;
    // Without a room both sizes read 0; otherwise the size comes from the background that the
    // slot's index refers to.
    if (room != nullptr)
        Background_GetSize(room->backgrounds[Slot(index)].index, &width, &tall);
    return BuiltinVar_SetReal(out, height ? tall : width);
}

// Room rows ignore the instance pointer; the index is kept only for the array-style rows.
#define GET(expr) [](Self, int32_t index, Out out) -> bool { (void)index; return expr; }
#define SET(expr) [](Self, int32_t index, In value) -> bool { (void)index; (void)value; return expr; }
// A field of the room, of a background slot or of a view.
#define ROOM_FIELD(read, write)                                                 \
    GET(ReadRoom(out, [](CRoom* room) { return read; })),                       \
        SET(WriteRoom([value](CRoom* room) { write; }))
// The array index is captured into the inner lambda so the slot is chosen per access; out-of-range
// indexes fall back to slot 0 through Slot.
#define SLOT(field, conv)                                                                               \
    [](Self, int32_t index, Out out) -> bool {                                                          \
        return ReadRoom(out, [index](CRoom* room) { return room->backgrounds[Slot(index)].field; });  \
    },                                                                                                  \
        [](Self, int32_t index, In value) -> bool {                                                     \
            return WriteRoom([index, value](CRoom* room) { room->backgrounds[Slot(index)].field = conv; }); \
        }
// Rows with invalidate set (view position, size, port and angle) reset the culling bounds after
// every write, even when there is no room; borders, speeds, the followed object, the surface and
// the camera do not.
#define VIEW(field, conv, invalidate)                                                         \
    [](Self, int32_t index, Out out) -> bool {                                                \
        return ReadRoom(out, [index](CRoom* room) { return room->views[Slot(index)].field; }); \
    },                                                                                        \
        [](Self, int32_t index, In value) -> bool {                                           \
            WriteRoom([index, value](CRoom* room) { room->views[Slot(index)].field = conv; }); \
            if (invalidate)                                                                   \
                Graphics_InvalidateCullBounds();                                              \
            return true;                                                                      \
        }

struct Row {
    const char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
};

// The colour and show-colour pairs share one getter and one setter each.
const BuiltinVariableGetter kGetColour = GET(ReadRoom(out, [](CRoom* room) { return uint32_t(room->colour); }));
// The colour is rounded to an integer before it is stored.
const BuiltinVariableSetter kSetColour = SET(WriteRoom([value](CRoom* room) { room->colour = Rounded(value); }));
const BuiltinVariableGetter kGetShowColour = GET(ReadRoom(out, [](CRoom* room) { return room->showColour; }));
// The show-colour flag is stored from BuiltinVar_PositiveFlag's result, not from nonzero-ness.
const BuiltinVariableSetter kSetShowColour =
    SET(WriteRoom([value](CRoom* room) { room->showColour = BuiltinVar_PositiveFlag(value); }));

// From room_width to view_camera.
const Row kRows[] = {
    {"room_width", ROOM_FIELD(room->width, room->width = Rounded(value))},
    {"room_height", ROOM_FIELD(room->height, room->height = Rounded(value))},
    {"room_caption", GET(ReadCaption(out)), SET(WriteCaption(value))},
    {"room_speed", GET(ReadRoomSpeed(out)), SET(WriteRoomSpeed(value))},
    {"room_persistent", ROOM_FIELD(room->persistent, room->persistent = BuiltinVar_PositiveFlag(value))},
    {"background_color", kGetColour, kSetColour},
    {"background_showcolor", kGetShowColour, kSetShowColour},
    {"background_colour", kGetColour, kSetColour},
    {"background_showcolour", kGetShowColour, kSetShowColour},
    {"background_visible", SLOT(visible, BuiltinVar_PositiveFlag(value))},
    {"background_foreground", SLOT(foreground, BuiltinVar_PositiveFlag(value))},
    {"background_index", SLOT(index, Rounded(value))},
    {"background_x", SLOT(x, Narrow(value))},
    {"background_y", SLOT(y, Narrow(value))},
    {"background_width", GET(ReadBackgroundSize(index, out, false)), nullptr},
    {"background_height", GET(ReadBackgroundSize(index, out, true)), nullptr},
    {"background_htiled", SLOT(tileH, BuiltinVar_PositiveFlag(value))},
    {"background_vtiled", SLOT(tileV, BuiltinVar_PositiveFlag(value))},
    {"background_xscale", SLOT(xscale, Narrow(value))},
    {"background_yscale", SLOT(yscale, Narrow(value))},
    {"background_hspeed", SLOT(hspeed, Narrow(value))},
    {"background_vspeed", SLOT(vspeed, Narrow(value))},
    {"background_blend", SLOT(blend, Rounded(value))},
    {"background_alpha", SLOT(alpha, Narrow(value))},
    {"view_enabled", ROOM_FIELD(room->enableViews, room->enableViews = BuiltinVar_PositiveFlag(value))},
    {"view_current", GET(BuiltinVar_SetReal(out, View_Current)), nullptr},
    {"view_visible", VIEW(enabled, BuiltinVar_PositiveFlag(value), false)},
    {"view_xview", VIEW(viewX, Narrow(value), true)},
    {"view_yview", VIEW(viewY, Narrow(value), true)},
    {"view_wview", VIEW(viewW, Narrow(value), true)},
    {"view_hview", VIEW(viewH, Narrow(value), true)},
    {"view_xport", VIEW(portX, Rounded(value), true)},
    {"view_yport", VIEW(portY, Rounded(value), true)},
    {"view_wport", VIEW(portW, Rounded(value), true)},
    {"view_hport", VIEW(portH, Rounded(value), true)},
    {"view_angle", VIEW(angle, Narrow(value), true)},
    {"view_hborder", VIEW(borderX, Rounded(value), false)},
    {"view_vborder", VIEW(borderY, Rounded(value), false)},
    {"view_hspeed", VIEW(speedX, Rounded(value), false)},
    {"view_vspeed", VIEW(speedY, Rounded(value), false)},
    {"view_object", VIEW(followObject, Rounded(value), false)},
    {"view_surface_id", VIEW(surfaceId, Rounded(value), false)},
    {"view_camera", VIEW(cameraId, Rounded(value), false)},
};

#undef GET
#undef SET
#undef ROOM_FIELD
#undef SLOT
#undef VIEW

}  // namespace
}  // namespace room_vars

// Adds the rows in table order, so their indexes run consecutively from whatever count the table
// has when this is called.
void Variable_BuiltIn_RegisterRoomRows()
{
    for (const room_vars::Row& row : room_vars::kRows)
        Variable_BuiltIn_Add(row.name, row.getter, row.setter);
}
