// The variable reflection built-ins over the real variable tables, the
// built-in variable table and a global object.

#include <gtest/gtest.h>

#include <algorithm>

#include "functions/GameRoomSupport.h"
#include "runner/core/RefArray.h"
#include "runner/core/RefString.h"
#include "runner/functions/DebugBuiltins.h"
#include "runner/functions/VariableBuiltInGroups.h"
#include "runner/object/GlobalObject.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableNames.h"

namespace {

using game_room::Num;

// This is the only compiled-function pair handed to Open, and it has an empty name and no code.
const CompiledFunctionPair kVariablePairs[] = {{"", CompiledCodeFn(nullptr)}};

class VariableBuiltins : public game_room::GameRoom {
protected:
    // The one object, o_Thing, gives Make an object index 0. The built-in variable table is set up
    // before the variable tables, and the global object is created last.
    void SetUp() override
    {
        datafile::DataFileDesc desc;
        desc.objects = {datafile::ObjectDesc{.name = "o_Thing"}};
        Open(Function_Misc_Register, desc, kVariablePairs, 0);
        Variable_BuiltIn_Init();
        Variable_InitTables(16, 16, 0);
        global = GlobalObject_Create(16, false);
    }
    // Teardown undoes SetUp in reverse order, freeing the global object before the variable state
    // is reset and GameRoom::TearDown runs.
    void TearDown() override
    {
        GlobalObject_Free(global);
        VariableAccess_Reset();
        Variable_ResetNames();
        Variable_BuiltIn_Clear();
        GameRoom::TearDown();
    }

    static RValue Text(const char* text)
    {
        RValue v;
        // The flags are cleared before Value_InitString fills in the value.
        v.flags = 0;
        Value_InitString(&v, text);
        return v;
    }

    bool Truth(const char* name, std::vector<RValue> args)
    {
        RValue r = Call(name, nullptr, std::move(args));
        // The answer must be a bool holding exactly 0 or 1, not merely a value that converts to
        // true or false.
        EXPECT_EQ(Value_Kind(&r), VALUE_BOOL) << name;
        EXPECT_TRUE(r.val == 0.0 || r.val == 1.0) << name;
        const bool truth = Value_ToBool(&r);
        Value_Release(&r);
        return truth;
    }

    uint32_t KindOf(const char* name, std::vector<RValue> args)
    {
        RValue r = Call(name, nullptr, std::move(args));
        const uint32_t kind = Value_Kind(&r);
        Value_Release(&r);
        return kind;
    }

    std::vector<std::string> Names(double target)
    {
        RValue r = Call("variable_instance_get_names", nullptr, {Num(target)});
        std::vector<std::string> names;
        EXPECT_EQ(Value_Kind(&r), VALUE_ARRAY);
        // Only row 0 of the returned array is read. A non-array or empty answer gives no names,
        // and the names are sorted so the map's order does not matter.
        if (Value_Kind(&r) == VALUE_ARRAY && r.pArray != nullptr && r.pArray->rowCount > 0) {
            const RefArrayRow& row = r.pArray->rows[0];
            for (int32_t i = 0; i < row.length; ++i)
                names.push_back(Value_GetCString(&row.items[i]));
        }
        Value_Release(&r);
        std::sort(names.begin(), names.end());
        return names;
    }

    CInstance* global = nullptr;
};

TEST_F(VariableBuiltins, GlobalsByName)
{
    EXPECT_FALSE(Truth("variable_global_exists", {Text("coins")}));
    EXPECT_EQ(KindOf("variable_global_get", {Text("coins")}), VALUE_UNDEFINED);
    RValue r = Call("variable_global_set", nullptr, {Text("coins"), Num(5)});
    Value_Release(&r);
    EXPECT_TRUE(Truth("variable_global_exists", {Text("coins")}));
    EXPECT_EQ(Number("variable_global_get", nullptr, {Text("coins")}), 5);
    // An instance built-in exists on the global object but reads undefined
    // and is not written.
    EXPECT_TRUE(Truth("variable_global_exists", {Text("x")}));
    EXPECT_EQ(KindOf("variable_global_get", {Text("x")}), VALUE_UNDEFINED);
    r = Call("variable_global_set", nullptr, {Text("x"), Num(9)});
    Value_Release(&r);
    EXPECT_EQ(global->x, 0.0f);
    // A global built-in goes through its getter and setter.
    ASSERT_GE(Variable_BuiltIn_Find("score"), Variable_BuiltIn_FirstGlobal);
    r = Call("variable_global_set", nullptr, {Text("score"), Num(70)});
    Value_Release(&r);
    EXPECT_EQ(Number("variable_global_get", nullptr, {Text("score")}), 70);
    // Target -5 lists the global object's names. Only "coins" appears, so x and score are not
    // counted.
    EXPECT_EQ(Names(-5), (std::vector<std::string>{"coins"}));
    EXPECT_EQ(Number("variable_instance_names_count", nullptr, {Num(-5)}), 1);
}

TEST_F(VariableBuiltins, InstanceVariablesByIdOnly)
{
    CInstance* thing = Make(0, 3, 4);
    const double id = thing->id;
    RValue r = Call("variable_instance_set", nullptr, {Num(id), Text("hp"), Num(12)});
    Value_Release(&r);
    r = Call("variable_instance_set", nullptr, {Num(id), Text("x"), Num(30)});
    Value_Release(&r);
    EXPECT_EQ(thing->x, 30.0f);
    EXPECT_EQ(Number("variable_instance_get", nullptr, {Num(id), Text("hp")}), 12);
    EXPECT_TRUE(Truth("variable_instance_exists", {Num(id), Text("hp")}));
    EXPECT_FALSE(Truth("variable_instance_exists", {Num(id), Text("mp")}));
    EXPECT_EQ(KindOf("variable_instance_get", {Num(id), Text("mp")}), VALUE_UNDEFINED);
    // Self, object indexes and the global object are not instance ids here.
    EXPECT_FALSE(Truth("variable_instance_exists", {Num(-1), Text("hp")}));
    EXPECT_FALSE(Truth("variable_instance_exists", {Num(0), Text("hp")}));
    r = Call("variable_instance_set", nullptr, {Num(-5), Text("lost"), Num(1)});
    Value_Release(&r);
    EXPECT_FALSE(Truth("variable_global_exists", {Text("lost")}));
    // A deactivated instance does not exist for the test but is still read.
    thing->SetDeactivated(true);
    EXPECT_FALSE(Truth("variable_instance_exists", {Num(id), Text("hp")}));
    EXPECT_EQ(Number("variable_instance_get", nullptr, {Num(id), Text("hp")}), 12);
    thing->SetDeactivated(false);
    // The names are the map's; an id of nothing has none.
    r = Call("variable_instance_set", nullptr, {Num(id), Text("mp"), Num(1)});
    Value_Release(&r);
    EXPECT_EQ(Names(id), (std::vector<std::string>{"hp", "mp"}));
    EXPECT_EQ(Number("variable_instance_names_count", nullptr, {Num(id)}), 2);
    // An id that names no instance gives a count of -1 and an empty name list.
    EXPECT_EQ(Number("variable_instance_names_count", nullptr, {Num(123456)}), -1);
    EXPECT_TRUE(Names(123456).empty());
}

}  // namespace
