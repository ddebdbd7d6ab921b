/*
 * Tests the built-in function table and its dispatch. The table grows in blocks of 500, finds
 * entries by exact name, and lets entries be read and replaced. VM_CallBuiltin resets the result
 * to undefined, passes the argument values without taking references, and restores the current
 * built-in after nested calls. Further tests cover how CodeLink_ResolveBuiltins handles names no
 * built-in has and how a call to an absent script is refused. The fixture clears the table before
 * and after each test, so indexes start at 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"

namespace {

// Two distinct functions, so a test can tell by pointer which entry was called or replaced.
void Noop(RValue&, CInstance*, CInstance*, int, RValue*) {}
void Other(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Lets a raised error return, as it does for a game started by another
// game, so that a test can read the report it left in `Error_Last`.
struct RaisedErrorCapture {
    // Clears the error flags the raised error left and shuts the error module down; the
    // ErrorsReturn member is destroyed after this body, and it then restores the run settings.
    ~RaisedErrorCapture()
    {
        Error_FatalShown = false;
        Error_Occurred = false;
        Error_Shutdown();
    }
    ErrorsReturn errorsReturn;
    // Gives an empty string when there is no report or it has no text, so find() on it simply
    // answers npos.
    std::string Last() const { return Error_Last != nullptr && Error_Last->text ? Error_Last->text : ""; }
};

class BuiltinTableTest : public ::testing::Test {
protected:
    void SetUp() override { Function_ClearTable(); }
    void TearDown() override
    {
        Function_ClearTable();
        Script_Reset();
    }
};

TEST_F(BuiltinTableTest, TableGrowsByFiveHundredEntries)
{
    // argc cycles through -1, 0 and 1 (i%3-1), so entry 0 has -1; the 501st registration grows the
    // capacity from 500 to 1000.
    for (int i = 0; i < 500; ++i)
        Function_Register(("f" + std::to_string(i)).c_str(), Noop, i % 3 - 1);
    EXPECT_EQ(Function_Capacity, 500);
    Function_Register("f500", Noop, 2, true);
    EXPECT_EQ(Function_Count, 501);
    EXPECT_EQ(Function_Capacity, 1000);

    // Entries survive the move to the larger block.
    const BuiltinFunction& first = Function_Table[0];
    EXPECT_STREQ(first.name, "f0");
    EXPECT_EQ(first.argc, -1);
    EXPECT_EQ(first.reserved, BUILTIN_REGISTERED);
    EXPECT_STREQ(Function_Table[500].name, "f500");
    EXPECT_EQ(Function_Table[500].argc, 2);
}

TEST_F(BuiltinTableTest, FindComparesWholeNamesAndFindsTheFirstOfEqualNames)
{
    Function_Register("draw_sprite", Noop, 4);      // 0
    Function_Register("draw_sprite_ext", Noop, 9);  // 1
    Function_Register("draw_sprite", Other, 4);     // 2
    Function_Register("script_execute", Noop, -1);  // 3
    std::string longName(64, 'x');                  // fills the classic 64-character field
    Function_Register(longName.c_str(), Noop, 0);   // 4

    struct Case {
        std::string name;
        bool found;
        int32_t index;
    };
    // Lookup is case-sensitive and matches whole names only. The 64-character name is found, but
    // 63 or 65 x's are not. A failed lookup writes -1 over the preset 12345.
    const Case cases[] = {
        {"draw_sprite", true, 0},
        {"draw_sprite_ext", true, 1},
        {"draw", false, -1},
        {"draw_sprite_extra", false, -1},
        {"DRAW_SPRITE", false, -1},
        {"", false, -1},
        {"script_execute", true, 3},
        {longName, true, 4},
        {longName + "x", false, -1},
        {std::string(63, 'x'), false, -1},
    };
    for (const Case& c : cases) {
        int32_t index = 12345;
        EXPECT_EQ(Function_Find(c.name.c_str(), &index), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    int32_t index = 12345;
    // A nullptr name fails and also writes -1.
    EXPECT_FALSE(Function_Find(nullptr, &index));
    EXPECT_EQ(index, -1);
}

TEST_F(BuiltinTableTest, WithoutExtensionFunctionsABuiltinKeepsItsName)
{
    Function_Register("ext_call", Noop, 0);
    int32_t index = -1;
    ASSERT_TRUE(Function_Find("ext_call", &index));
    EXPECT_EQ(index, 0);
}

TEST_F(BuiltinTableTest, GetEntryLeavesOutputsAloneOutsideTheTable)
{
    Function_Register("abs", Noop, 1);
    // -1 and 1 both lie outside a one-entry table, and every output must keep its preset.
    for (int32_t index : {-1, 1}) {
        const char* name = "preset";
        BuiltinFunctionPtr function = Other;
        int32_t argc = 99;
        Function_GetEntry(index, &name, &function, &argc);
        EXPECT_STREQ(name, "preset");
        EXPECT_EQ(function, Other);
        EXPECT_EQ(argc, 99);
    }
    const char* name = nullptr;
    BuiltinFunctionPtr function = nullptr;
    int32_t argc = 0;
    Function_GetEntry(0, &name, &function, &argc);
    EXPECT_STREQ(name, "abs");
    EXPECT_EQ(function, Noop);
    EXPECT_EQ(argc, 1);
}

TEST_F(BuiltinTableTest, ReplaceChangesOnlyTheFirstEntryOfTheName)
{
    Function_Register("ds_grid_get", Noop, 3);
    Function_Register("ds_grid_get", Noop, 3);
    // Only index 0 changes, and replacing an unknown name leaves both entries as they were.
    Function_Replace("ds_grid_get", Other);
    Function_Replace("no_such_function", Other);
    EXPECT_EQ(Function_Table[0].function, Other);
    EXPECT_EQ(Function_Table[1].function, Noop);
}

// What a built-in saw when it ran.
struct Observed {
    uint32_t resultKindOnEntry = 0;
    std::vector<RefString*> argumentHolders;
    std::vector<std::string> names;
};
// A global, because built-ins are plain function pointers with no user data; each test that uses
// it resets it first.
Observed g_observed;

// Records the result's kind on entry and each argument's string holder, then sets a string result
// that the dispatcher must keep.
void RecordCall(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    g_observed.resultKindOnEntry = result.kind;
    for (int i = 0; i < argc; ++i)
        g_observed.argumentHolders.push_back(args[i].pString);
    Value_SetString(&result, "answer");
}

TEST_F(BuiltinTableTest, DispatchClearsTheResultAndLendsTheArguments)
{
    g_observed = {};
    Function_Register("first", Noop, 0);
    Function_Register("record", RecordCall, 2);

    RValue a, b, result;
    Value_InitString(&a, "a");
    Value_InitString(&b, "b");
    Value_InitString(&result, "old result");  // released by the dispatcher
    RValue* args[] = {&a, &b};
    // Index 1 selects record, so the call does not reach index 0 by chance.
    VM_CallBuiltin(nullptr, nullptr, result, 2, 1, args);

    EXPECT_EQ(g_observed.resultKindOnEntry, VALUE_UNDEFINED);
    EXPECT_EQ(g_observed.argumentHolders, (std::vector<RefString*>{a.pString, b.pString}));
    EXPECT_EQ(a.pString->Count(), 1);  // the copies took no references
    EXPECT_STREQ(Value_GetCString(&result), "answer");
    // After the call, no built-in counts as current.
    EXPECT_EQ(Function_Current, nullptr);
    Value_Release(&a);
    Value_Release(&b);
    Value_Release(&result);
}

void Inner(RValue&, CInstance*, CInstance*, int, RValue*)
{
    g_observed.names.push_back(Function_CurrentName());
}

// Reads the current name again after the inner call, so the dispatcher must restore "outer" rather
// than clear it.
void Outer(RValue&, CInstance* self, CInstance* other, int, RValue*)
{
    g_observed.names.push_back(Function_CurrentName());
    RValue innerResult;
    int32_t inner = -1;
    Function_Find("inner", &inner);
    VM_CallBuiltin(self, other, innerResult, 0, inner, nullptr);
    g_observed.names.push_back(Function_CurrentName());
}

TEST_F(BuiltinTableTest, NestedCallsEachReportTheirOwnName)
{
    g_observed = {};
    Function_Register("outer", Outer, 0);
    Function_Register("inner", Inner, 0);
    RValue result;
    // Index 0 is outer.
    VM_CallBuiltin(nullptr, nullptr, result, 0, 0, nullptr);
    EXPECT_EQ(g_observed.names, (std::vector<std::string>{"outer", "inner", "outer"}));
    // Outside any call, the current name reads "<unknown>".
    EXPECT_STREQ(Function_CurrentName(), "<unknown>");
}

TEST_F(BuiltinTableTest, UnresolvedReferencesReportTheMissingNameInsteadOfCallingThroughMinusOne)
{
    Function_Register("real_function", RecordCall, 0);
    CodeBuiltinRef real{"real_function", 0};
    CodeBuiltinRef missing{"missing_function", 0};
    CodeBuiltinRef missingAgain{"missing_function", 0};
    // The nullptr at the end marks the end of the list.
    CodeBuiltinRef* refs[] = {&real, &missing, &missingAgain, nullptr};
    CompiledCodeLink link{};
    link.builtins = refs;

    // The answer 2 equals the number of references whose name no built-in has; both of them share
    // one index inside the table.
    EXPECT_EQ(CodeLink_ResolveBuiltins(link), 2);
    EXPECT_EQ(real.index, 0);
    EXPECT_EQ(missing.index, missingAgain.index);  // one stand-in per name
    ASSERT_GE(missing.index, 0);
    ASSERT_LT(missing.index, Function_Count);

    // The stand-in is not a built-in for name lookups.
    int32_t index = 0;
    EXPECT_FALSE(Function_Find("missing_function", &index));

    RaisedErrorCapture errors;
    RValue result;
    // Calling through that index raises an error naming the function.
    VM_CallBuiltin(nullptr, nullptr, result, 0, missing.index, nullptr);
    EXPECT_NE(errors.Last().find("unable to find function missing_function"), std::string::npos) << errors.Last();
}

TEST_F(BuiltinTableTest, CallingAScriptThatDoesNotExistIsRefused)
{
    RaisedErrorCapture errors;
    RValue result;
    Value_InitString(&result, "old");
    // Index 7 names no script; the old string result is replaced by the number 0.
    VM_CallScript(nullptr, nullptr, result, 0, 7, nullptr);
    EXPECT_EQ(Value_Kind(&result), VALUE_NUMBER);
    EXPECT_EQ(result.val, 0.0);
    EXPECT_NE(errors.Last().find("unable to find script with index 7"), std::string::npos) << errors.Last();
}

}  // namespace
