// The tile-cell word helpers: scripts pack and unpack the index and the
// mirror, flip and rotate bits of a tilemap cell without touching a map.
// The setters answer the new word as a signed 32-bit number.
#include <cstdint>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/LayerBuiltinSupport.h"
#include "runner/functions/LayerBuiltins.h"
#include "runner/room/Tilemap.h"

namespace layer_builtins::tile_cell {
namespace {

using Args = RValue*;

// This mask covers every bit except the index bits, that is, the mirror, flip and rotate flags and
// anything else above the index.
constexpr uint32_t kAllButIndex = ~TileData_IndexMask;

// The word is reinterpreted as signed, so a word with only the top bit set answers -2147483648.
void SetWord(RValue& result, uint32_t word) { Builtin_SetNumber(result, double(int32_t(word))); }

void F_SetEmpty(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // -1 is the answer when the argument count is wrong.
    Builtin_SetNumber(result, -1.0);
    if (CountIs("tile_set_empty", argc, 1))
        SetWord(result, VXGU32(args, 0) & kAllButIndex);
}

// The index is not limited to the index bits: a larger one spills into the
// bits above them.
void F_SetIndex(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (CountIs("tile_set_index", argc, 2))
        SetWord(result, (VXGU32(args, 0) & kAllButIndex) | uint32_t(VXGI32(args, 1)));
}

// `Bit` is a template constant: a true second argument sets it and a false one clears it, leaving
// every other bit of the word as it was.
template <uint32_t Bit>
void SetBit(RValue& result, const char* name, int argc, Args args)
{
    Builtin_SetNumber(result, -1.0);
    if (!CountIs(name, argc, 2))
        return;
    const uint32_t value = VXGU32(args, 0);
    SetWord(result, VXGB(args, 1) ? value | Bit : value & ~Bit);
}

void F_SetMirror(RValue& r, CInstance*, CInstance*, int n, Args a) { SetBit<TileData_Mirror>(r, "tile_set_mirror", n, a); }
void F_SetFlip(RValue& r, CInstance*, CInstance*, int n, Args a) { SetBit<TileData_Flip>(r, "tile_set_flip", n, a); }
void F_SetRotate(RValue& r, CInstance*, CInstance*, int n, Args a) { SetBit<TileData_Rotate>(r, "tile_set_rotate", n, a); }

// The getters report a wrong count under their older names.
template <typename Read>
void Get(RValue& result, const char* countText, int argc, Args args, Read read)
{
    Builtin_SetNumber(result, -1.0);
    // A wrong count is reported with the given text and leaves -1.
    if (CountIsOr(argc, 1, countText))
        Builtin_SetNumber(result, double(read(VXGU32(args, 0))));
}

void F_GetEmpty(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Get(r, "tilemap_tile_get_empty() - wrong number of arguments", n, a,
        [](uint32_t v) { return (v & TileData_IndexMask) == 0 ? 1 : 0; });
}
void F_GetIndex(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Get(r, "tilemap_tile_get_index() - wrong number of arguments", n, a,
        [](uint32_t v) { return v & TileData_IndexMask; });
}
void F_GetFlip(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Get(r, "tilemap_tile_get_flip() - wrong number of arguments", n, a,
        [](uint32_t v) { return (v & TileData_Flip) != 0 ? 1 : 0; });
}
void F_GetMirror(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Get(r, "tilemap_tile_get_mirror() - wrong number of arguments", n, a,
        [](uint32_t v) { return (v & TileData_Mirror) != 0 ? 1 : 0; });
}
void F_GetRotate(RValue& r, CInstance*, CInstance*, int n, Args a)
{
    Get(r, "tilemap_tile_get_rotate() - wrong number of arguments", n, a,
        [](uint32_t v) { return (v & TileData_Rotate) != 0 ? 1 : 0; });
}

}  // namespace
}  // namespace layer_builtins::tile_cell

// Each row is registered with `true` as the fourth argument of Function_Register, as in the tile
// and tilemap tables.
void TileCell_RegisterBuiltins()
{
    using namespace layer_builtins::tile_cell;
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"tile_set_empty", F_SetEmpty, 1},   {"tile_set_index", F_SetIndex, 2},
        {"tile_set_flip", F_SetFlip, 2},     {"tile_set_mirror", F_SetMirror, 2},
        {"tile_set_rotate", F_SetRotate, 2}, {"tile_get_empty", F_GetEmpty, 1},
        {"tile_get_index", F_GetIndex, 1},   {"tile_get_flip", F_GetFlip, 1},
        {"tile_get_mirror", F_GetMirror, 1}, {"tile_get_rotate", F_GetRotate, 1},
    };
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc, true);
}
