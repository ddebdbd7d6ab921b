// The built-in variable table: indexes by registration, lookups by name,
// names by index, read-only entries and the table's end.
#include <gtest/gtest.h>

#include <string>

#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/object/VariableBuiltIn.h"
#include "tests/common/ErrorsReturn.h"

namespace {

bool Get(CInstance*, int32_t, RValue*) { return true; }
bool Set(CInstance*, int32_t, const RValue*) { return true; }

class VariableBuiltInTest : public ::testing::Test {
protected:
    // The table is global state that outlives each test, so every test ends by emptying it.
    void TearDown() override { Variable_BuiltIn_Clear(); }
};

TEST_F(VariableBuiltInTest, IndexesFollowRegistrationAndNamesAnswerBothWays)
{
    Variable_BuiltIn_Add("x", Get, Set);
    Variable_BuiltIn_Add("id", Get, nullptr);
    const struct {
        const char* name;
        int32_t index;
    } lookups[] = {{"x", 0}, {"id", 1}, {"X", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& row : lookups)
        EXPECT_EQ(Variable_BuiltIn_Find(row.name), row.index) << (row.name != nullptr ? row.name : "null");
    const struct {
        int32_t index;
        const char* name;
    } names[] = {{0, "x"}, {1, "id"}, {2, "<unknown built-in variable>"}, {-1, "<unknown built-in variable>"}};
    for (const auto& row : names)
        EXPECT_STREQ(Variable_BuiltIn_GetName(row.index), row.name) << row.index;

    ASSERT_NE(Variable_BuiltIn_Get(0), nullptr);
    // An entry is settable exactly when it was added with a setter.
    EXPECT_TRUE(Variable_BuiltIn_Get(0)->settable);
    EXPECT_FALSE(Variable_BuiltIn_Get(1)->settable) << "no setter: read-only";
    // Index 2 equals the count, so there is no entry.
    EXPECT_EQ(Variable_BuiltIn_Get(2), nullptr);

    Variable_BuiltIn_Clear();
    EXPECT_EQ(Variable_BuiltIn_Count(), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("x"), -1) << "a cleared table knows no name";
}

TEST_F(VariableBuiltInTest, AFullTableRefusesTheNextVariable)
{
    // The storage is static, so the strings live to program exit, past the clear in TearDown.
    static std::string names[VARIABLE_BUILTIN_CAPACITY + 1];
    for (int32_t i = 0; i <= VARIABLE_BUILTIN_CAPACITY; ++i)
        names[i] = "v" + std::to_string(i);
    TErrStreamConsole log;
    tagIConsole* previous = MainConsole;
    MainConsole = &log;
    Error_Occurred = false;
    {
        ErrorsReturn errorsReturn;
        // One more add than the capacity: the last name, "v" followed by the capacity, is the one
        // refused.
        for (int32_t i = 0; i <= VARIABLE_BUILTIN_CAPACITY; ++i)
            Variable_BuiltIn_Add(names[i].c_str(), Get, nullptr);
    }
    MainConsole = previous;
    EXPECT_EQ(Variable_BuiltIn_Count(), VARIABLE_BUILTIN_CAPACITY);
    EXPECT_EQ(Variable_BuiltIn_Find(names[VARIABLE_BUILTIN_CAPACITY].c_str()), -1);
    EXPECT_EQ(Variable_BuiltIn_Find(names[VARIABLE_BUILTIN_CAPACITY - 1].c_str()), VARIABLE_BUILTIN_CAPACITY - 1);
    EXPECT_TRUE(Error_Occurred);
}

}  // namespace
