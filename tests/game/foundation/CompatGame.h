#pragma once
// The game made from its own description, started through the real
// start-up with the link the game installs, in a room of the test's own:
// 320 x 240, view 0 on a camera showing 160 x 120 of it from (10, 20),
// layers "Instances" (depth 0) and "Backdrop" (400). Tests call the
// game's scripts through the script dispatcher, as game code does.
//
// Three objects of the test's own run routines of the game's table as their
// events, so that what those routines do shows: o_compat_parent's create
// event is the third global script (it sets the action globals),
// o_compat_child (its child) has `action_inherited` as its create event,
// and o_compat_target's destroy event is `instance_create_delayed` (with
// no arguments), so each destroy event leaves one o_DelayObj behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameApi.h"
#include "game/GameVariables.h"
#include "game/foundation/ScriptArrays.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/data/DataFile.h"
#include "tests/game/GameTestSupport.h"
#include "tools/datafile/DataFileDesc.h"

namespace compat_test {

inline game::Value N(double x) { return game::Value(x); }

// The numbers of a one-row array value.
inline std::vector<double> Numbers(const game::Value& value)
{
    const RValue& array = value.Raw();
    std::vector<double> out;
    if (Value_Kind(&array) != VALUE_ARRAY || array.pArray == nullptr || array.pArray->rowCount < 1)
        return out;
    for (int32_t i = 0; i < array.pArray->rows[0].length; ++i)
        out.push_back(Value_ToReal(&array.pArray->rows[0].items[i]));
    return out;
}

class CompatGame : public game_test::GameRunTest {
protected:
    void SetUp() override
    {
        const Built& built = Build();
        parent_ = built.parent;
        child_ = built.child;
        target_ = built.target;
        StartGame(built.bytes);
    }

    // The game with the test's room and objects, built once for every test
    // of the program.
    struct Built {
        std::vector<uint8_t> bytes;
        int32_t parent = -1, child = -1, target = -1;
    };
    static const Built& Build()
    {
        static const Built game = [] {
            Built built;
            datafile::DataFileDesc desc = game_test::GameDescription();
            auto object = [&desc](const char* name, int32_t parent, uint32_t type, const char* routine) {
                datafile::ObjectDesc o;
                o.name = name;
                o.parent = parent;
                const int32_t code = game_test::CodeIndexOf(desc, routine);
                EXPECT_GE(code, 0) << routine;
                o.events = {{type, 0, uint32_t(code)}};
                desc.objects.push_back(o);
                return int32_t(desc.objects.size() - 1);
            };
            built.parent = object("o_compat_parent", -1, 0, "kwl_GlobalScript_2");
            built.child = object("o_compat_child", built.parent, 0, "kwl_Script_action_inherited");
            built.target = object("o_compat_target", -1, 1, "kwl_Script_instance_create_delayed");

            datafile::RoomDesc room;
            room.name = "r_compat_test";
            room.width = 320;
            room.height = 240;
            room.viewsEnabled = 1;
            room.views = {datafile::RoomViewDesc{.enabled = 1, .viewX = 10, .viewY = 20, .viewW = 160, .viewH = 120,
                                                 .portX = 0, .portY = 0, .portW = 320, .portH = 240}};
            room.layers = {{.name = "Instances", .id = 1, .kind = 2, .depth = 0},
                           {.name = "Backdrop", .id = 2, .kind = 1, .depth = 400}};
            desc.rooms.push_back(room);
            desc.header.roomOrder = {uint32_t(desc.rooms.size() - 1)};
            built.bytes = datafile::DataFile_Build(desc);
            return built;
        }();
        return game;
    }

    // Script `name` called through the script dispatcher with the global
    // instance as self and other.
    game::Value Script(const char* name, std::vector<game::Value> args = {})
    {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<RValue*> pointers;
        for (game::Value& a : args)
            pointers.push_back(&a.Raw());
        RValue result;
        VM_CallScript(Wad_GlobalObject, Wad_GlobalObject, result, int(pointers.size()), index - FUNCTION_SCRIPT_BASE,
                      pointers.data());
        return game::Value::Adopt(result);
    }

    // The number a script answers (NaN and a failure for another kind).
    double Number(const char* name, std::vector<game::Value> args = {})
    {
        const game::Value r = Script(name, std::move(args));
        if (r.Kind() == VALUE_NUMBER)
            return r.Real();
        ADD_FAILURE() << name << " answered kind " << r.Kind();
        return 0.0 / 0.0;
    }

    // The number a built-in answers; NaN for anything else.
    static double Builtin(const char* name, std::vector<game::Value> args = {})
    {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        std::vector<RValue*> pointers;
        for (game::Value& a : args)
            pointers.push_back(&a.Raw());
        RValue result;
        result.kind = VALUE_UNDEFINED;
        VM_CallBuiltin(Wad_GlobalObject, Wad_GlobalObject, result, int(pointers.size()), index, pointers.data());
        const game::Value answer = game::Value::Adopt(result);
        return answer.Kind() == VALUE_NUMBER ? answer.Real() : 0.0 / 0.0;
    }

    // The game's object of that name.
    static int32_t ObjectNamed(const char* name) { return int32_t(Builtin("asset_get_index", {name})); }

    int32_t parent_ = -1;
    int32_t child_ = -1;
    int32_t target_ = -1;
};

}  // namespace compat_test
