// The sprite built-ins that query a sprite and change its origin, bounding
// box, collision settings and playback speed, and registers the whole
// sprite family (the file, copy and texture rows are in SpriteFileBuiltins). A missing sprite makes the
// queries answer -1 and the changes do nothing.
#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/functions/SpriteBuiltins.h"
#include "runner/net/SpriteAdd.h"

namespace sprite_builtins {
namespace {

using Args = RValue*;

// Argument 0 is the sprite index. Every caller checks the answer for null before using it.
CSprite* SpriteArg(Args args) { return Sprite_Get(VXGI32(args, 0)); }
// "int>0": an integer tested for being above 0 (0.7 is false).
bool PositiveInt(Args args, int index) { return VXGI32(args, index) > 0; }

// The read function runs only on a found sprite, and its value is widened to double. A missing
// sprite answers -1.
template <typename F>
void Query(RValue& result, Args args, F read)
{
    const CSprite* sprite = SpriteArg(args);
    Builtin_SetNumber(result, sprite != nullptr ? double(read(sprite)) : -1.0);
}

// Defines one built-in whose lambda evaluates the expression on `sprite`. Boolean fields are
// written as `? 1 : 0`, so the flags answer 1 or 0.
#define QUERY(name, expr)                                                                         \
    void name(RValue& result, CInstance*, CInstance*, int, Args args)                             \
    {                                                                                             \
        Query(result, args, [](const CSprite* sprite) -> double { return expr; });                \
    }

QUERY(F_SpriteGetNumber, sprite->frameCount)
QUERY(F_SpriteGetWidth, sprite->width)
QUERY(F_SpriteGetHeight, sprite->height)
QUERY(F_SpriteGetXOffset, sprite->xOrigin)
QUERY(F_SpriteGetYOffset, sprite->yOrigin)
QUERY(F_SpriteGetBBoxMode, sprite->bboxMode)
QUERY(F_SpriteGetBBoxLeft, sprite->bboxLeft)
QUERY(F_SpriteGetBBoxRight, sprite->bboxRight)
QUERY(F_SpriteGetBBoxTop, sprite->bboxTop)
QUERY(F_SpriteGetBBoxBottom, sprite->bboxBottom)
QUERY(F_SpriteGetTransparent, sprite->transparent ? 1 : 0)
QUERY(F_SpriteGetSmooth, sprite->smooth ? 1 : 0)
QUERY(F_SpriteGetPreload, sprite->preload ? 1 : 0)
QUERY(F_SpriteGetPrecise, sprite->precise ? 1 : 0)

#undef QUERY

void RefreshInstances(int32_t index) { Sprite_RefreshInstances(index); }

// Answers 1 or 0 from Sprite_Exists without fetching the sprite.
void F_SpriteExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Sprite_Exists(VXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_SpriteGetName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Value_SetString(&result, Sprite_GetName(VXGI32(args, 0)));
}

// Speeds of a missing sprite are named on the console.
template <bool Type>
void F_SpriteGetSpeed(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // With Type true the result is playbackSpeedType; with false it is playbackSpeed. Both forms
    // share the missing-sprite handling below.
    const CSprite* sprite = SpriteArg(args);
    if (sprite == nullptr) {
        // The id is printed as read, so an unknown index such as 99 logs "Sprite id 99 not found"
        // and the result is -1.
        MainConsole->Output("Sprite id %d not found\n", VXGI32(args, 0));
        Builtin_SetNumber(result, -1.0);
        return;
    }
    Builtin_SetNumber(result, Type ? double(sprite->playbackSpeedType) : double(sprite->playbackSpeed));
}

void F_SpriteSetSpeed(RValue&, CInstance*, CInstance*, int, Args args)
{
    CSprite* sprite = SpriteArg(args);
    if (sprite == nullptr) {
        MainConsole->Output("Sprite id %d not found\n", VXGI32(args, 0));
        return;
    }
    // Argument 1 is read as a float for the speed and argument 2 as an integer for its type.
    // Nothing changes when the sprite is missing.
    sprite->playbackSpeed = VXGF(args, 1);
    sprite->playbackSpeedType = VXGI32(args, 2);
}

void F_SpriteSetOffset(RValue&, CInstance*, CInstance*, int, Args args)
{
    CSprite* sprite = SpriteArg(args);
    if (sprite == nullptr)
        return;
    sprite->xOrigin = VXGI32(args, 1);
    sprite->yOrigin = VXGI32(args, 2);
    // Instances are refreshed after the origin change, using the index from argument 0 again. The
    // refresh happens only when the sprite was found.
    RefreshInstances(VXGI32(args, 0));
}

void F_SpriteSetBBoxMode(RValue&, CInstance*, CInstance*, int, Args args)
{
    CSprite* sprite = SpriteArg(args);
    if (sprite == nullptr)
        return;
    // The mode is handed to the sprite unchecked, then instances using the sprite are refreshed.
    sprite->SetBoundingBoxMode(VXGI32(args, 1));
    RefreshInstances(VXGI32(args, 0));
}

void F_SpriteSetBBox(RValue&, CInstance*, CInstance*, int, Args args)
{
    CSprite* sprite = SpriteArg(args);
    if (sprite == nullptr)
        return;
    // The four integers in arguments 1 to 4 go to SetBoundingBox in argument order.
    sprite->SetBoundingBox(VXGI32(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4));
    RefreshInstances(VXGI32(args, 0));
}

void F_SpriteSetPrecise(RValue&, CInstance*, CInstance*, int, Args args)
{
    CSprite* sprite = SpriteArg(args);
    if (sprite == nullptr)
        return;
    // The flag counts only when its integer value is above 0. For example, 0.7 reads as 0 and
    // turns precise collision off, while 1 turns it on.
    const bool precise = PositiveInt(args, 1);
    // The refusal applies only when turning precise on for a non-bitmap sprite that has neither a
    // mask list nor packed masks. Turning it off is always accepted. After the error message
    // nothing changes and no instance is refreshed.
    if (precise && sprite->kind != SpriteKind_Bitmap && sprite->masks.empty() && sprite->packedMaskCount == 0) {
        Error_Show("sprite_set_precise: can't set precise collision on vector sprite with no collision masks "
                   "generated",
                   false);
        return;
    }
    sprite->SetPrecise(precise);
    RefreshInstances(VXGI32(args, 0));
}

void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int, Args args)
{
    CSprite* sprite = SpriteArg(args);
    // A missing sprite or one with no frames returns silently. Only non-bitmap sprites get an
    // error message.
    if (sprite == nullptr || sprite->frameCount < 1)
        return;
    if (sprite->kind != SpriteKind_Bitmap) {
        Error_Show("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    sprite->precise = true;
    // Argument 1 is the flag under the same above-0 rule. Arguments 2 to 7 pass as integers.
    // Argument 8 is shifted into the top byte: 128 becomes 0x80000000 and 255 becomes 0xFF000000,
    // and bits above the low eight are lost.
    sprite->SetCollisionMask(PositiveInt(args, 1), VXGI32(args, 2), VXGI32(args, 3), VXGI32(args, 4),
                             VXGI32(args, 5), VXGI32(args, 6), VXGI32(args, 7), uint32_t(VXGI32(args, 8)) << 24);
}

// Shared by the rows that change nothing and answer 0.
void F_Zero(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, 0.0); }

// The console line has no newline. The result is -1.
void F_Unsupported(RValue& result, CInstance*, CInstance*, int, Args)
{
    MainConsole->Output("unsupported function");
    Builtin_SetNumber(result, -1.0);
}

}  // namespace
}  // namespace sprite_builtins

void Resource_RegisterSpriteBuiltins()
{
    using namespace sprite_builtins;
    // Each row gives a built-in's name, its function and the count of values it takes. sprite_name
    // and sprite_get_name share one function.
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"sprite_name", F_SpriteGetName, 1},
        {"sprite_exists", F_SpriteExists, 1},
        {"sprite_get_name", F_SpriteGetName, 1},
        {"sprite_get_number", F_SpriteGetNumber, 1},
        {"sprite_get_width", F_SpriteGetWidth, 1},
        {"sprite_get_height", F_SpriteGetHeight, 1},
        {"sprite_get_transparent", F_SpriteGetTransparent, 1},
        {"sprite_get_smooth", F_SpriteGetSmooth, 1},
        {"sprite_get_preload", F_SpriteGetPreload, 1},
        {"sprite_get_xoffset", F_SpriteGetXOffset, 1},
        {"sprite_get_yoffset", F_SpriteGetYOffset, 1},
        {"sprite_get_bbox_mode", F_SpriteGetBBoxMode, 1},
        {"sprite_get_bbox_left", F_SpriteGetBBoxLeft, 1},
        {"sprite_get_bbox_right", F_SpriteGetBBoxRight, 1},
        {"sprite_get_bbox_top", F_SpriteGetBBoxTop, 1},
        {"sprite_get_bbox_bottom", F_SpriteGetBBoxBottom, 1},
        {"sprite_get_precise", F_SpriteGetPrecise, 1},
        {"sprite_collision_mask", F_SpriteCollisionMask, 9},
        {"sprite_set_cache_size", F_Zero, 2},
        {"sprite_set_cache_size_ext", F_Zero, 3},
        {"font_set_cache_size", F_Zero, 2},  // the font family's row in this place: it changes nothing
        {"sprite_get_tpe", F_Zero, 2},
        {"sprite_set_offset", F_SpriteSetOffset, 3},
        {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2},
        {"sprite_set_bbox", F_SpriteSetBBox, 5},
        {"sprite_set_precise", F_SpriteSetPrecise, 2},
        {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
        {"sprite_add", F_SpriteAdd, 6},
        {"sprite_create_from_screen", F_SpriteCreateFromScreen, 8},
        {"sprite_add_from_screen", F_SpriteAddFromScreen, 7},
        {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9},
        {"sprite_add_from_surface", F_SpriteAddFromSurface, 8},
        {"sprite_replace", F_SpriteReplace, 7},
        {"sprite_add_sprite", F_Unsupported, 1},
        {"sprite_replace_sprite", F_Unsupported, 2},
        {"sprite_save_strip", F_SpriteSaveStrip, 2},
        {"sprite_delete", F_SpriteDelete, 1},
        {"sprite_duplicate", F_SpriteDuplicate, 1},
        {"sprite_assign", F_SpriteAssign, 2},
        {"sprite_merge", F_SpriteMerge, 2},
        {"sprite_save", F_SpriteSave, 3},
        {"sprite_prefetch", F_SpritePrefetch, 1},
        {"sprite_prefetch_multi", F_SpritePrefetchMulti, 1},
        {"sprite_flush", F_SpriteFlush, 1},
        {"sprite_flush_multi", F_SpriteFlushMulti, 1},
    };
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc);
    // The speed built-ins are registered only under the newer object model. Otherwise these names
    // get no entry here.
    if (Game_NewObjectModel()) {
        Function_Register("sprite_set_speed", F_SpriteSetSpeed, 3);
        Function_Register("sprite_get_speed_type", F_SpriteGetSpeed<true>, 1);
        Function_Register("sprite_get_speed", F_SpriteGetSpeed<false>, 1);
    }
}
