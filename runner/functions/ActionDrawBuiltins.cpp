/*
 * Defines the drawing, colour, font, window, snapshot and effect actions. Each one reads its
 * arguments with the VXG helpers and calls the drawing, text, window or effect layer. None of them
 * sets result. X and Y add self's action offset to every position argument before it is used. The
 * table at the end registers each function under its action name through Action_RegisterRows, and
 * one function can appear under two names.
 */
#include "runner/functions/ActionDrawBuiltins.h"

#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/SupportVarious.h"
#include "runner/data/Background.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteDraw.h"
#include "runner/data/SpriteTable.h"
#include "runner/functions/ActionGroup.h"
#include "runner/core/Utf8.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Primitive.h"
#include "runner/data/Text.h"
#include "runner/room/CommandRoom.h"
#include "runner/object/Instance.h"
#include "runner/particles/Effects.h"
#include "runner/room/Room.h"
#include "runner/run/GameWindow.h"

namespace action_draw {
namespace {

using Args = RValue*;

// Used as the blend colour, with alpha 1, for every sprite and background drawn here.
constexpr uint32_t kWhite = 0xFFFFFF;

// A value's text in a memory-manager block, freed with the holder.
struct ActionText {
    explicit ActionText(const RValue* value) : text(Value_ToNewText(value)) {}
    ~ActionText() { MemoryManager_Free(text); }
    ActionText(const ActionText&) = delete;
    ActionText& operator=(const ActionText&) = delete;
    char* text;
};

// Adds self's action X offset to argument `index`; Y does the same with the Y offset.
float X(CInstance* self, Args a, int index) { return VXGF(a, index) + Action_OffsetX(self); }
float Y(CInstance* self, Args a, int index) { return VXGF(a, index) + Action_OffsetY(self); }

// Gives 0 by 0 when there is no current room; both values are passed to the tiled draws below.
void RoomSize(float* width, float* height)
{
    const CRoom* room = Room_GetCurrent();
    *width = room != nullptr ? float(room->width) : 0.0f;
    *height = room != nullptr ? float(room->height) : 0.0f;
}

void F_DrawSprite(RValue&, CInstance* self, CInstance*, int, Args a)
{
    CSprite* sprite = Sprite_Get(VXGI32(a, 0));
    const float x = X(self, a, 1), y = Y(self, a, 2);
    float subimage = VXGF(a, 3);
    // A missing sprite is reported through Error_Show and nothing is drawn.
    if (sprite == nullptr) {
        Error_Show("Trying to draw a non-existing sprite.", false);
        return;
    }
    // A negative subimage falls back to self's current image index, or to 0 when there is no self;
    // -1 with self at frame 2.5 draws frame 2.5.
    if (subimage < 0.0f)
        subimage = self != nullptr ? self->GetImageIndex() : 0.0f;
    SpriteDraw(sprite, subimage, x, y, 1.0f, 1.0f, 0.0f, kWhite, 1.0f);
}

// In the newer object model a background index names a sprite whose frame
// 0 is drawn.
void F_DrawBackground(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t index = VXGI32(a, 0);
    const float x = X(self, a, 1), y = Y(self, a, 2);
    const bool tiled = VXGR(a, 3) > 0.0;
    // Only the lookup that fits the object model is made and the other pointer stays null, so the
    // branches below choose by which pointer is set.
    CSprite* sprite = Game_NewObjectModel() ? Sprite_Get(index) : nullptr;
    CBackground* background = Game_NewObjectModel() ? nullptr : Background_Get(index);
    if (sprite == nullptr && background == nullptr) {
        Error_Show("Trying to draw a non-existing background.", false);
        return;
    }
    float width = 0.0f, height = 0.0f;
    RoomSize(&width, &height);
    // An argument 3 greater than 0 selects the tiled draw, which also passes the current room's
    // width and height.
    if (sprite != nullptr && tiled)
        Sprite_DrawTiled(sprite, 0, x, y, 1.0f, 1.0f, true, true, 0.0f, 0.0f, width, height, kWhite, 1.0f);
    else if (sprite != nullptr)
        SpriteDraw(sprite, 0.0f, x, y, 1.0f, 1.0f, 0.0f, kWhite, 1.0f);
    else if (tiled)
        background->DrawTiled(x, y, 1.0f, 1.0f, true, true, 0.0f, 0.0f, width, height, kWhite, 1.0f);
    else
        background->DrawExt(x, y, 1.0f, 1.0f, 0.0f, kWhite, 1.0f);
}

void F_DrawText(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const ActionText text(&a[0]);
    // Hash newlines are expanded in place inside the owned block; F_DrawVariable draws its text
    // without this step.
    Support_ExpandHashNewlines(text.text);
    Text_Draw(X(self, a, 1), Y(self, a, 2), text.text, -1, -1);
}

void F_DrawTextTransformed(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const ActionText text(&a[0]);
    Support_ExpandHashNewlines(text.text);
    Text_DrawTransformed(X(self, a, 1), Y(self, a, 2), text.text, -1, -1, VXGF(a, 3), VXGF(a, 4), VXGF(a, 5));
}

void F_DrawVariable(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const ActionText text(&a[0]);
    Text_Draw(X(self, a, 1), Y(self, a, 2), text.text, -1, -1);
}

void F_DrawRectangle(RValue&, CInstance* self, CInstance*, int, Args a)
{
    // Argument 4 goes to Draw_Rectangle as true when it is greater than 0.
    Draw_Rectangle(X(self, a, 0), Y(self, a, 1), X(self, a, 2), Y(self, a, 3), VXGR(a, 4) > 0.0);
}

// Corners top-left, top-right, bottom-right, bottom-left.
void F_DrawGradientHorizontal(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const uint32_t left = VXGU32(a, 4), right = VXGU32(a, 5);
    // The left colour goes to both left corners and the right colour to both right corners.
    Draw_RectangleColour(X(self, a, 0), Y(self, a, 1), X(self, a, 2), Y(self, a, 3), left, right, right, left, false);
}

void F_DrawGradientVertical(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const uint32_t top = VXGU32(a, 4), bottom = VXGU32(a, 5);
    // The top colour goes to both top corners and the bottom colour to both bottom corners.
    Draw_RectangleColour(X(self, a, 0), Y(self, a, 1), X(self, a, 2), Y(self, a, 3), top, top, bottom, bottom, false);
}

void F_DrawEllipse(RValue&, CInstance* self, CInstance*, int, Args a)
{
    // Argument 4 is read with VXGB here, whereas F_DrawRectangle tests its flag with > 0.
    Draw_Ellipse(X(self, a, 0), Y(self, a, 1), X(self, a, 2), Y(self, a, 3), VXGB(a, 4));
}

void F_DrawEllipseGradient(RValue&, CInstance* self, CInstance*, int, Args a)
{
    Draw_EllipseColour(X(self, a, 0), Y(self, a, 1), X(self, a, 2), Y(self, a, 3), VXGU32(a, 4), VXGU32(a, 5),
                       false);
}

void F_DrawLine(RValue&, CInstance* self, CInstance*, int, Args a)
{
    Draw_Line(X(self, a, 0), Y(self, a, 1), X(self, a, 2), Y(self, a, 3));
}

void F_DrawArrow(RValue&, CInstance* self, CInstance*, int, Args a)
{
    Draw_Arrow(X(self, a, 0), Y(self, a, 1), X(self, a, 2), Y(self, a, 3), VXGF(a, 4));
}

void F_Colour(RValue&, CInstance*, CInstance*, int, Args a) { Draw_SetColour(VXGU32(a, 0)); }

void F_Font(RValue&, CInstance*, CInstance*, int, Args a)
{
    // Sets the font from argument 0 and then the horizontal alignment from argument 1.
    Text_SetFont(VXGI32(a, 0));
    Text_SetHAlign(VXGI32(a, 1));
}

// 0 toggles, 1 windowed, 2 full screen; other values change nothing.
void F_Fullscreen(RValue&, CInstance*, CInstance*, int, Args a)
{
    switch (VXGI32(a, 0)) {
    case 0: Window_SetFullscreen(!Window_GetFullscreen()); break;
    case 1: Window_SetFullscreen(false); break;
    case 2: Window_SetFullscreen(true); break;
    default: break;
    }
}

// Argument 0 is passed as text to Command_ScreenSave.
void F_Snapshot(RValue&, CInstance*, CInstance*, int, Args a) { Command_ScreenSave(VXGS(a, 0)); }

void F_Effect(RValue&, CInstance* self, CInstance*, int, Args a)
{
    const int32_t kind = VXGI32(a, 0);
    const float x = X(self, a, 1), y = Y(self, a, 2);
    const int32_t size = VXGI32(a, 3);
    const uint32_t colour = VXGU32(a, 4);
    const bool below = VXGB(a, 5);
    // Effect_Create takes the below flag first, ahead of the other arguments in their action
    // order.
    Effect_Create(below, kind, x, y, size, colour);
}

const ActionRow kRows[] = {
    {"action_draw_sprite", F_DrawSprite, 4},
    {"action_draw_background", F_DrawBackground, 4},
    {"action_draw_text", F_DrawText, 3},
    {"action_draw_text_transformed", F_DrawTextTransformed, 6},
    {"action_draw_variable", F_DrawVariable, 3},
    {"action_draw_rectangle", F_DrawRectangle, 5},
    {"action_draw_gradient_hor", F_DrawGradientHorizontal, 6},
    {"action_draw_gradient_vert", F_DrawGradientVertical, 6},
    {"action_draw_ellipse", F_DrawEllipse, 5},
    {"action_draw_ellipse_gradient", F_DrawEllipseGradient, 6},
    {"action_draw_line", F_DrawLine, 4},
    {"action_draw_arrow", F_DrawArrow, 5},
    {"action_color", F_Colour, 1},
    {"action_colour", F_Colour, 1},
    {"action_font", F_Font, 2},
    {"action_fullscreen", F_Fullscreen, 1},
    {"action_snapshot", F_Snapshot, 1},
    {"action_effect", F_Effect, 6},
};

}  // namespace
}  // namespace action_draw

void ActionDrawBuiltins_Register()
{
    using namespace action_draw;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
