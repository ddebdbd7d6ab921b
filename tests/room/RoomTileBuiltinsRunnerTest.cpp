// The legacy tile built-ins called by name from byte code in the real
// runner: the running room's free tiles added, found, changed, shifted,
// hidden and deleted by depth, with depths compared as single-precision
// floats, whatever room the layer built-ins target.

#include "tests/common/BuiltinAnswers.h"

#include "tests/common/AsmGame.h"
#include "vm/VmTestSupport.h"

namespace room_tile_builtins_runner {

using asm_calls::Call;
using asm_calls::Num;
using asm_calls::Str;
using builtin_answers::Case;

std::string Global(const std::string& name) { return "push.v global." + name + "\n"; }
std::string SetGlobal(const std::string& name, const std::string& valueCode)
{
    return valueCode + "pop.v.v global." + name + "\n";
}
// Runs first, drops its result with popz.v, and leaves only valueCode's result as the case's
// answer.
std::string Then(const std::string& first, const std::string& valueCode) { return first + "popz.v\n" + valueCode; }

// Background 0 and two rooms; r0 runs the code and has no tiles of its own.
datafile::DataFileDesc TileGame(const std::string& code)
{
    AsmGame game;
    // With lastTileId at 10000000, tiles added at run time take ids from 10000001, the values of
    // a, b and c below.
    game.desc.header.lastTileId = 10000000;
    datafile::BackgroundDesc back;
    back.name = "bg";
    game.desc.backgrounds.push_back(back);
    game.AddRoom(code);
    // r1 has no tiles; a late case targets it with layer_set_target_room to show that tile_add
    // still adds to the running room.
    datafile::RoomDesc other;
    other.name = "r1";
    other.width = 64;
    other.height = 48;
    game.desc.rooms.push_back(other);
    game.desc.header.roomOrder = {0, 1};
    return game.Assemble();
}

// tile_add (background, left, top, width, height, x, y, depth).
std::string Add(double width, double height, double x, double y, double depth, double background = 0)
{
    // The source rectangle's left and top are always 0.
    return Call("tile_add", {Num(background), Num(0), Num(0), Num(width), Num(height), Num(x), Num(y), Num(depth)});
}

std::vector<Case> Cases()
{
    // a, b and c are the ids of the first three tiles added.
    const std::string a = Num(10000001), b = Num(10000002), c = Num(10000003);
    const auto length = [](const std::string& array) { return Call("array_length_1d", {array}); };
    // The cases run in order on one room, so each one expects the tiles left by those before it. a
    // and b both cover x 10 to 26 and y 20 to 36 at depth 5. After the shift b sits at (11, 22),
    // spanning x 11 to 27, so a delete at x 27 misses it and one at 26.5 hits it. Once a is
    // deleted, b moves to index 0. The add after targeting r1 still lands in r0, which leaves
    // tiles at depths 8 and 9.
    return {
        {"ids of a room without tiles", Call("is_array", {Call("tile_get_ids", {})}), "0", ""},
        {"ids at a depth without tiles", Call("is_array", {Call("tile_get_ids_at_depth", {Num(5)})}), "0", ""},
        {"count of none", Call("tile_get_count", {}), "0", ""},
        {"add with no background", Add(16, 16, 0, 0, 5, 99), "-1", "Background does not exist."},
        {"add a", Add(16, 16, 10, 20, 5), "10000001", ""},
        {"add b, the same box", Add(16, 16, 10, 20, 5), "10000002", ""},
        {"add c", Add(8, 8, 100, 100, 0.1), "10000003", ""},
        {"the last index is the new tile", Call("tile_get_id", {Num(2)}), "10000003", ""},
        {"index past the end", Call("tile_get_id", {Num(3)}), "-1", ""},
        {"fields as added", Call("tile_get_blend", {a}), "16777215", ""},
        {"scale as added", Call("tile_get_xscale", {a}), "1", ""},
        {"of two equal boxes the earlier", Call("tile_layer_find", {Num(5), Num(12), Num(22)}), "10000001", ""},
        {"right edge is outside", Call("tile_layer_find", {Num(5), Num(26), Num(22)}), "-1", ""},
        {"all ids", length(Call("tile_get_ids", {})), "3", ""},
        {"ids with an argument", Call("tile_get_ids", {Num(1)}), "undefined", "Incorrect argument count"},
        {"depth compared as f32", Call("array_get", {Call("tile_get_ids_at_depth", {Num(0.10000000149)}), Num(0)}),
         "10000003", ""},
        {"a depth no tile has", length(Call("tile_get_ids_at_depth", {Num(6)})), "1", ""},
        {"holds 0", Call("array_get", {Call("tile_get_ids_at_depth", {Num(6)}), Num(0)}), "0", ""},
        {"two at depth 5", length(Call("tile_get_ids_at_depth", {Num(5)})), "2", ""},
        {"signed blend", Then(Call("tile_set_blend", {b, Num(-1)}), Call("tile_get_blend", {b})), "-1", ""},
        {"shift a depth", Then(Call("tile_layer_shift", {Num(5), Num(1), Num(2)}), Call("tile_get_y", {b})), "22", ""},
        {"shift a depth nothing has", Then(Call("tile_layer_shift", {Num(6), Num(50), Num(50)}), Call("tile_get_x", {b})),
         "11", ""},
        {"new depth then hide it",
         Then(Call("tile_set_depth", {c, Num(7)}),
              Then(Call("tile_layer_hide", {Num(7)}), Call("tile_get_visible", {c}))),
         "0", ""},
        {"show it", Then(Call("tile_layer_show", {Num(7)}), Call("tile_get_visible", {c})), "1", ""},
        {"visible 0.5 is false", Then(Call("tile_set_visible", {c, Num(0.5)}), Call("tile_get_visible", {c})), "0", ""},
        {"move a whole depth", Then(Call("tile_layer_depth", {Num(7), Num(8)}), Call("tile_get_depth", {c})), "8", ""},
        {"delete the first", Then(Call("tile_delete", {a}), Call("tile_get_id", {Num(0)})), "10000002", ""},
        {"the others move down", Call("tile_get_id", {Num(1)}), "10000003", ""},
        {"deleted", Call("tile_exists", {a}), "0", ""},
        {"delete it again", Then(Call("tile_delete", {a}), Call("tile_get_count", {})), "2", "Tile does not exist."},
        {"read a missing tile", Call("tile_get_x", {a}), "0", "Tile does not exist."},
        {"set a missing tile", Then(Call("tile_set_position", {a, Num(1), Num(1)}), Call("tile_get_count", {})), "2", ""},
        {"delete at the right edge keeps it",
         Then(Call("tile_layer_delete_at", {Num(5), Num(27), Num(22)}), Call("tile_exists", {b})), "1", ""},
        {"delete at a point inside", Then(Call("tile_layer_delete_at", {Num(5), Num(26.5), Num(22)}), Call("tile_exists", {b})),
         "0", ""},
        {"the running room, not the target",
         Then(Call("layer_set_target_room", {Num(1)}), Then(Add(4, 4, 0, 0, 9), Call("tile_get_count", {}))), "2", ""},
        {"delete a depth", Then(Call("tile_layer_delete", {Num(8)}), Call("tile_get_count", {})), "1", ""},
        {"the last one", Then(Call("tile_layer_delete", {Num(9)}), Call("tile_get_count", {})), "0", ""},
        {"no tiles again", Call("is_array", {Call("tile_get_ids", {})}), "0", ""},
    };
}

TEST(RoomTileBuiltinsRunner, AnswersAndMessagesOfTheLegacyTileBuiltins)
{
    const std::vector<Case> cases = Cases();
    // The cases become one script that the runner executes in r0.
    const auto result = vm_test::RunRunner(TileGame(builtin_answers::Code(cases)), "room_tile_builtins");
    // The reports make the run end with exit code 1; every case still runs.
    ASSERT_NE(result.output.find(builtin_answers::kMark + "end\n"), std::string::npos) << result.output;
    builtin_answers::Expect(result.output, cases);
}

}  // namespace room_tile_builtins_runner
