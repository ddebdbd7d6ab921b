// The tilemap and tile-cell built-ins called by name from byte code in the
// real runner, on a writer-made room whose layer "Tiles" holds a 3 x 2 map
// of 16 x 8 tiles at layer offset (8, 4): fields, cells by column and row
// and by point, the index check after the masks, resizing, clearing, maps
// made by scripts, the cell-word helpers, and every message on the way.

#include "tests/common/BuiltinAnswers.h"

#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace tilemap_builtins_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Str;
using builtin_answers::Case;

// Pushes the value of the named global.
std::string Global(const std::string& name) { return "push.v global." + name + "\n"; }
std::string SetGlobal(const std::string& name, const std::string& valueCode)
{
    // Computes the value, then pops it into the named global.
    return valueCode + "pop.v.v global." + name + "\n";
}
// Runs first, drops its result with popz.v, and leaves only valueCode's result as the case's
// answer.
std::string Then(const std::string& first, const std::string& valueCode) { return first + "popz.v\n" + valueCode; }

// Tile set 0: four 16 x 8 tiles in two columns. Room r0: layer "Tiles"
// (a tilemap at (8, 4): cells 1, 2 | mirror, 0 / 3, 0, 0x80000001) and an
// asset layer "Assets".
datafile::DataFileDesc TilemapGame(const std::string& code)
{
    AsmGame game;
    datafile::BackgroundDesc tiles;
    tiles.name = "ts_four";
    // A 32 x 16 image of 16 x 8 tiles holds two columns and two rows, four tiles, so tilemap_set
    // refuses an index of 4 or more.
    tiles.width = 32;
    tiles.height = 16;
    tiles.tileWidth = 16;
    tiles.tileHeight = 8;
    tiles.columns = 2;
    tiles.framesPerTile = 1;
    tiles.tileCount = 4;
    tiles.frameTime = 1000000 / 60;
    tiles.tileIds = {0, 1, 2, 3};
    game.desc.backgrounds.push_back(tiles);
    datafile::SpriteDesc sprite;
    sprite.name = "spr";
    game.desc.sprites.push_back(sprite);
    datafile::RoomDesc& room = game.AddRoom(code);
    // The map sits at layer offset (8, 4), so cell (c, r) covers x from 8 + 16c and y from 4 + 8r,
    // and the whole map spans x 8 to 56 and y 4 to 20.
    datafile::RoomLayerDesc map{.name = "Tiles", .id = 1, .kind = 4, .depth = 0, .x = 8, .y = 4};
    map.tileset = 0;
    map.tilemapWidth = 3;
    map.tilemapHeight = 2;
    // Cells are row-major with width 3. Row 0 is 1, then 2 with the mirror bit 0x10000000, then 0.
    // Row 1 is 3, then 0, then 0x80000001.
    map.cells = {1, 2 | 0x10000000u, 0, 3, 0, 0x80000001u};
    // The asset layer serves two cases: an exists check on a layer that does not hold the map, and
    // a sprite destroyed through layer_tilemap_destroy.
    datafile::RoomLayerDesc assets{.name = "Assets", .id = 2, .kind = 3, .depth = 10};
    room.layers = {map, assets};
    return game.Assemble();
}

// Most cases read the map id from global m, which the first case stores.
const std::string kMap = Global("m");

// The global mask 0x7FF80000 holds none of the 19 index bits (tile_get_index of all bits gives
// 524287), so 7 masks to 0, passes the tile set check, and is stored as 7. The map mask is then
// set to all bits for the cases that follow.
std::vector<Case> Cases()
{
    const auto getCell = [](const std::string& map, int column, int row) {
        // Reads by column and row; a column equal to the width, 3, gives -1.
        return Call("tilemap_get", {map, Num(column), Num(row)});
    };
    // The cases run in order on one map. The name lookup ignores case, since "tiles" finds
    // "Tiles". The pixel (55.999, 4) falls in column 2 of row 0, whose cell is 0, and (25, 13)
    // falls in column 1 of row 1. y = 20 is the map's bottom edge, so it lies outside. Width 0 is
    // raised to 1; growing the height to 5 keeps cell (0, 1) at 3 and adds empty rows. Flip values
    // up to 0.5 clear the bit, and tile_set_empty turns 0x80000001 into a signed result.
    return {
        {"get id", SetGlobal("m", Call("layer_tilemap_get_id", {Str("tiles")})) + Call("tilemap_get_width", {kMap}),
         "3", ""},
        {"get id of no layer", Call("layer_tilemap_get_id", {Str("nope")}), "-1",
         "layer_tilemap_get_id() - specified tilemap not found"},
        {"exists", Call("layer_tilemap_exists", {Str("Tiles"), kMap}), "1", ""},
        {"exists on another layer", Call("layer_tilemap_exists", {Str("Assets"), kMap}), "0", ""},
        {"exists on no layer", Call("layer_tilemap_exists", {Str("nope"), kMap}), "0",
         "layer_tilemap_exists() - specified tilemap not found"},
        {"exists, wrong count", Call("layer_tilemap_exists", {kMap}), "0",
         "layer_tilemap_exists() - wrong number of arguments"},
        {"height", Call("tilemap_get_height", {kMap}), "2", ""},
        {"tileset", Call("tilemap_get_tileset", {kMap}), "0", ""},
        {"tile width", Call("tilemap_get_tile_width", {kMap}), "16", ""},
        {"tile height", Call("tilemap_get_tile_height", {kMap}), "8", ""},
        {"frame before any step", Call("tilemap_get_frame", {kMap}), "0", ""},
        {"x of no map", Call("tilemap_get_x", {Num(999999)}), "-1", ""},
        {"frame of no map", Call("tilemap_get_frame", {Num(999999)}), "-1",
         "tilemap_get_frame() - couldn't find specified tilemap"},
        {"mask of no map", Call("tilemap_set_mask", {Num(999999), Num(1)}), "-1",
         "tilemap_set_mask() - couldn't find specified tilemap"},
        {"cell", getCell(kMap, 0, 0), "1", ""},
        {"mirrored cell", getCell(kMap, 1, 0), "268435458", ""},
        {"cell with bit 31, unsigned", getCell(kMap, 2, 1), "2147483649", ""},
        {"column = width", getCell(kMap, 3, 0), "-1", ""},
        {"cell of no map", getCell(Num(999999), 0, 0), "-1", "tilemap_get() - couldn't find specified tilemap"},
        {"at pixel, last column", Call("tilemap_get_at_pixel", {kMap, Num(8 + 48 - 0.001), Num(4)}), "0", ""},
        {"at pixel, left of the layer's offset", Call("tilemap_get_at_pixel", {kMap, Num(7.9), Num(4)}), "-1", ""},
        {"cell x at pixel", Call("tilemap_get_cell_x_at_pixel", {kMap, Num(8 + 16), Num(4)}), "1", ""},
        {"cell y at pixel", Call("tilemap_get_cell_y_at_pixel", {kMap, Num(8), Num(4 + 8)}), "1", ""},
        {"cell x left of the map", Call("tilemap_get_cell_x_at_pixel", {kMap, Num(7), Num(5)}), "-1", ""},
        {"cell x with y below the map", Call("tilemap_get_cell_x_at_pixel", {kMap, Num(20), Num(4 + 16)}), "-1", ""},
        {"set an empty cell with a flag", Call("tilemap_set", {kMap, Num(0x20000000), Num(0), Num(0)}), "1", ""},
        {"read it back", getCell(kMap, 0, 0), "536870912", ""},
        {"set past the tile set", Call("tilemap_set", {kMap, Num(4), Num(0), Num(0)}), "0",
         "tilemap_set() - tile index outside tile set size"},
        {"set outside the map", Call("tilemap_set", {kMap, Num(1), Num(3), Num(0)}), "0", ""},
        {"set, wrong count", Call("tilemap_set", {kMap}), "0", "tilemap_set() - wrong number of arguments"},
        {"set on no map", Call("tilemap_set", {Num(999999), Num(1), Num(0), Num(0)}), "0",
         "tilemap_set() - couldn't find specified tilemap"},
        {"global mask without index bits lets 7 pass",
         Then(Call("tilemap_set_global_mask", {Num(0x7FF80000)}), Call("tilemap_set", {kMap, Num(7), Num(1), Num(0)})),
         "1", ""},
        {"stored unmasked", getCell(kMap, 1, 0), "7", ""},
        {"global mask back", Then(Call("tilemap_set_global_mask", {Num(0x7FFFFFFF)}), Call("tilemap_get_global_mask", {})),
         "2147483647", ""},
        {"map mask", Then(Call("tilemap_set_mask", {kMap, Num(0xFFFFFFFFu)}), Call("tilemap_get_mask", {kMap})),
         "4294967295", ""},
        {"set at pixel", Call("tilemap_set_at_pixel", {kMap, Num(3), Num(8 + 17), Num(4 + 9)}), "1", ""},
        {"set at pixel stored", getCell(kMap, 1, 1), "3", ""},
        {"set at pixel past the tile set", Call("tilemap_set_at_pixel", {kMap, Num(9), Num(8), Num(4)}), "0",
         "tilemap_set_at_pixel() - tile index outside tile set count"},
        {"width 0 leaves one column",
         Then(Call("tilemap_set_width", {kMap, Num(0)}), Call("tilemap_get_width", {kMap})), "1", ""},
        {"taller", Then(Call("tilemap_set_height", {kMap, Num(5)}), Call("tilemap_get_height", {kMap})), "5", ""},
        {"old cell kept", getCell(kMap, 0, 1), "3", ""},
        {"new row empty", getCell(kMap, 0, 4), "0", ""},
        {"clear", Then(Call("tilemap_clear", {kMap, Num(2)}), getCell(kMap, 0, 3)), "2", ""},
        {"made without cells", SetGlobal("e", Call("layer_tilemap_create", {Str("Tiles"), Num(0), Num(0), Num(0), Num(0), Num(0)})) +
                                   Call("layer_tilemap_exists", {Num(1), Global("e")}),
         "1", ""},
        {"cell of a map without cells", getCell(Global("e"), 0, 0), "-1", "tilemap_get() - tilemap element corrupted"},
        {"set on a map without cells", Call("tilemap_set", {Global("e"), Num(1), Num(0), Num(0)}), "0",
         "tilemap_set() - tilemap is 0 by 0, not setting anything"},
        {"clear a map without cells", Call("tilemap_clear", {Global("e"), Num(1)}), "-1",
         "tilemap_clear() - tilemap element corrupted"},
        {"made on no layer", Call("layer_tilemap_create", {Str("nope"), Num(0), Num(0), Num(0), Num(2), Num(2)}), "-1",
         "layer_tilemap_create() - could not find specified layer in current room"},
        {"made with no tile set",
         SetGlobal("d", Call("layer_tilemap_create", {Num(1), Num(0), Num(0), Num(99), Num(2), Num(2)})) +
             Call("tilemap_get_width", {Global("d")}),
         "2", ""},
        {"its tile width", Call("tilemap_get_tile_width", {Global("d")}), "-1",
         "tilemap_get_tile_width() - could not find tileset for this map"},
        {"its cell at a pixel", Call("tilemap_get_at_pixel", {Global("d"), Num(0), Num(0)}), "-1",
         "tilemap_get_at_pixel() - could not find tileset for this map"},
        {"any index without a tile set", Call("tilemap_set", {Global("d"), Num(99999), Num(1), Num(1)}), "1", ""},
        {"a made map has no name, the loaded one is found", Call("layer_tilemap_get_id", {Num(1)}) + "popz.v\n" +
                                                               Call("tilemap_get_width", {Call("layer_tilemap_get_id", {Num(1)})}),
         "1", ""},
        {"destroy takes any kind",
         SetGlobal("s", Call("layer_sprite_create", {Str("Assets"), Num(0), Num(0), Num(0)})) +
             Then(Call("layer_tilemap_destroy", {Global("s")}), Call("layer_sprite_exists", {Str("Assets"), Global("s")})),
         "0", ""},
        {"destroy a map", Then(Call("layer_tilemap_destroy", {Global("d")}), Call("layer_tilemap_exists", {Num(1), Global("d")})),
         "0", ""},
        {"set empty", Call("tile_set_empty", {Num(0x80000001u)}), "-2147483648", ""},
        {"set index keeps the mirror", Call("tile_set_index", {Num(0x10000005), Num(7)}), "268435463", ""},
        {"set index past 19 bits", Call("tile_set_index", {Num(0), Num(0x80000)}), "524288", ""},
        {"whose index reads 0", Call("tile_get_index", {Num(0x80000)}), "0", ""},
        {"index of all bits", Call("tile_get_index", {Num(0xFFFFFFFFu)}), "524287", ""},
        {"flip 0.5 clears", Call("tile_set_flip", {Num(0x20000000), Num(0.5)}), "0", ""},
        {"flip 0.51 sets", Call("tile_set_flip", {Num(0), Num(0.51)}), "536870912", ""},
        {"mirror", Call("tile_set_mirror", {Num(0), Num(1)}), "268435456", ""},
        {"rotate", Call("tile_set_rotate", {Num(0), Num(1)}), "1073741824", ""},
        {"empty with orientation bits", Call("tile_get_empty", {Num(0x70000000)}), "1", ""},
        {"not empty", Call("tile_get_empty", {Num(1)}), "0", ""},
        {"get mirror", Call("tile_get_mirror", {Num(0x10000000)}), "1", ""},
        {"get flip", Call("tile_get_flip", {Num(0x10000000)}), "0", ""},
        {"get rotate", Call("tile_get_rotate", {Num(0x40000000)}), "1", ""},
        {"get empty, wrong count", Call("tile_get_empty", {}), "-1",
         "tilemap_tile_get_empty() - wrong number of arguments"},
        {"get rotate, wrong count", Call("tile_get_rotate", {}), "-1",
         "tilemap_tile_get_rotate() - wrong number of arguments"},
        {"set rotate, wrong count", Call("tile_set_rotate", {Num(1)}), "-1",
         "tile_set_rotate() - wrong number of arguments"},
    };
}

TEST(TilemapBuiltinsRunner, AnswersAndMessagesOfEveryTilemapAndCellBuiltin)
{
    const std::vector<Case> cases = Cases();
    const auto result = vm_test::RunRunner(TilemapGame(builtin_answers::Code(cases)), "tilemap_builtins");
    // Unlike the legacy tile test, the reports here still leave exit code 0.
    ASSERT_EQ(result.exitCode, 0) << result.output;
    builtin_answers::Expect(result.output, cases);
}

}  // namespace tilemap_builtins_runner
