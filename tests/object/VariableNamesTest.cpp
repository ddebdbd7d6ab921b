// Variable names and ids: the tables the loader fills, the names and ids
// they answer, and the slots objects get for names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/object/ObjectBase.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableNames.h"

namespace {

bool NoGet(CInstance*, int32_t, RValue*) { return false; }

// A code-locals table as the function chunk holds it, names stored in the
// same image after the table.
struct LocalsImage {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<size_t, std::string>> texts;  // patch position, text

    void U32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void Name(const std::string& text)
    {
        texts.emplace_back(bytes.size(), text);
        U32(0);
    }
    // Appends the texts and patches their offsets; answers the table size.
    uint32_t Finish()
    {
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        for (const auto& [at, text] : texts) {
            const uint32_t offset = static_cast<uint32_t>(bytes.size());
            std::memcpy(&bytes[at], &offset, 4);
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
        return size;
    }
};

class VariableNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Variable_ResetNames();
        Variable_BuiltIn_Add("x", NoGet, nullptr);
        Variable_BuiltIn_Add("y", NoGet, nullptr);
        Variable_InitTables(4, 4, 0);
    }
    void TearDown() override
    {
        Variable_ResetNames();
        VariableAccess_Reset();
        Variable_BuiltIn_Clear();
    }

    static std::string Name(int32_t scope, int32_t id, const char* context = nullptr)
    {
        const char* name = Variable_GetName(context, scope, id);
        return name != nullptr ? name : "(null)";
    }
};

TEST_F(VariableNamesTest, DefinedNamesAnswerTheirIdsAndNames)
{
    EXPECT_EQ(Variable_DefineName("score", VARSCOPE_GLOBAL, 2), 100002);
    EXPECT_EQ(Variable_DefineName("hp", VARSCOPE_INSTANCE, 1), 100001);
    EXPECT_EQ(Variable_DefineName("ignored", -2, 3), 100003);  // records nothing
    struct Case {
        const char* name;
        int32_t scope;
        int32_t slot;
        int32_t id;
    };
    // Look-up-only definitions record nothing and answer what is known.
    const Case lookups[] = {
        {"score", VARSCOPE_LOOKUP, 0, 100002}, {"hp", VARSCOPE_LOOKUP, 0, 100001},
        {"y", VARSCOPE_LOOKUP, 0, 1},          {"ignored", VARSCOPE_LOOKUP, 0, -1},
        {"hp", VARSCOPE_INSTANCE, -1, -1},
        // Other scopes record nothing and answer the id whatever the slot.
        {"local", VARSCOPE_LOCAL, -2, 99998},
    };
    for (const Case& c : lookups)
        EXPECT_EQ(Variable_DefineName(c.name, c.scope, c.slot), c.id) << c.name;

    const std::tuple<int32_t, int32_t, std::string> names[] = {
        {VARSCOPE_GLOBAL, 100002, "score"},
        {VARSCOPE_GLOBAL, 100000, "(null)"},  // an empty entry below the count
        {VARSCOPE_GLOBAL, 100003, "<unknown variable>"},
        {VARSCOPE_INSTANCE, 100001, "hp"},
        {VARSCOPE_STACK, 100001, "hp"},
        {VARSCOPE_CHAIN, 100001, "hp"},
        {100005, 100001, "hp"},  // an instance id as the scope
        {-2, 100001, "<unknown variable>"},
        {VARSCOPE_INSTANCE, 100003, "<unknown variable>"},
        {VARSCOPE_INSTANCE, 1, "y"},
        {VARSCOPE_INSTANCE, 10050, "<unknown built-in variable>"},
        {VARSCOPE_INSTANCE, 99999, "<unknown built-in variable>"},
        {VARSCOPE_INSTANCE, -1, "<unknown built-in variable>"},
    };
    for (const auto& [scope, id, expected] : names)
        EXPECT_EQ(Name(scope, id), expected) << scope << " " << id;
}

TEST_F(VariableNamesTest, InstanceSlotsBeyondTheTableLiveInTheHashAlone)
{
    EXPECT_EQ(Variable_DefineName("arguments", VARSCOPE_INSTANCE, VARIABLE_ARGUMENTS_INSTANCE_SLOT),
              VARIABLE_ID_BASE + VARIABLE_ARGUMENTS_INSTANCE_SLOT);
    EXPECT_EQ(Variable_InstanceNameCount(), 0);
    EXPECT_EQ(Name(VARSCOPE_INSTANCE, VARIABLE_ID_BASE + VARIABLE_ARGUMENTS_INSTANCE_SLOT), "arguments");
    VXObjectBase instance(0, VALUE_UNSET);
    EXPECT_EQ(Variable_Slot_Find(&instance, "arguments"), VARIABLE_ARGUMENTS_INSTANCE_SLOT);
    EXPECT_EQ(Code_Variable_Find("arguments", VARIABLE_KIND_INSTANCE, nullptr),
              VARIABLE_ID_BASE + VARIABLE_ARGUMENTS_INSTANCE_SLOT);
}

TEST_F(VariableNamesTest, ObjectsGetSlotsFromTheirOwnTable)
{
    VXObjectBase globals(4, VALUE_UNSET);
    VXObjectBase instance(0, VALUE_UNSET);
    Variable_SetGlobalObject(&globals);
    Variable_DefineName("lives", VARSCOPE_GLOBAL, 1);
    Variable_DefineName("hp", VARSCOPE_INSTANCE, 0);

    // The global object fills the empty entry 0 first, then appends.
    EXPECT_EQ(Variable_Slot_Find(&globals, "lives"), 1);
    EXPECT_EQ(Variable_Slot_Find(&globals, "hp"), -1);
    EXPECT_EQ(Variable_Slot_FindOrAdd(&globals, "coins"), 0);
    EXPECT_EQ(Variable_Slot_FindOrAdd(&globals, "keys"), 2);
    EXPECT_EQ(Name(VARSCOPE_GLOBAL, 100000), "coins");

    // Instances share the instance names.
    EXPECT_EQ(Variable_Slot_FindOrAdd(&instance, "hp"), 0);
    EXPECT_EQ(Variable_Slot_FindOrAdd(&instance, "speed_bonus"), 1);
    EXPECT_EQ(Variable_Slot_Find(&instance, "speed_bonus"), 1);
    EXPECT_EQ(Variable_Slot_Find(&instance, "coins"), -1);

    // In the object-runtime mode the global object shares them too.
    Variable_ConfigureNames(true, true);
    EXPECT_EQ(Variable_Slot_Find(&globals, "speed_bonus"), 1);
    EXPECT_EQ(Variable_Slot_FindOrAdd(&globals, "combo"), 2);
    EXPECT_EQ(Variable_Slot_Find(&instance, "combo"), 2);
}

TEST_F(VariableNamesTest, LinkReferencesNumberGameVariablesBySlotAndTheRestAfter)
{
    // As the load does with the compiled-code link: the first names are
    // game variables in both tables; every reference is then numbered.
    const char* linkNames[] = {"hp", "score", "target", "x", "i"};
    Variable_InitTables(3, 3, 0);
    for (int32_t i = 0; i < 3; ++i) {
        Variable_DefineName(linkNames[i], VARSCOPE_INSTANCE, i);
        Variable_AddGlobalName(linkNames[i]);
    }
    const int32_t expected[] = {100000, 100001, 100002, 0, 100003};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Variable_FindOrAddName(linkNames[i]), expected[i]) << linkNames[i];
    EXPECT_EQ(Variable_FindOrAddName("score"), 100001);
    EXPECT_EQ(Variable_FlatNameCount(), 4);  // the built-in never enters the list
    EXPECT_EQ(Name(VARSCOPE_GLOBAL, 100002), "target");
    EXPECT_EQ(Name(VARSCOPE_INSTANCE, 100002), "target");

    // Before byte-code version 15 every name comes from the flat list.
    Variable_ConfigureNames(false, false);
    EXPECT_EQ(Name(VARSCOPE_LOCAL, 100003), "i");
    EXPECT_EQ(Name(VARSCOPE_GLOBAL, 100004), "<unknown variable>");
}

TEST_F(VariableNamesTest, LocalNamesBelongToTheirCodeEntry)
{
    LocalsImage image;
    image.U32(2);
    image.U32(2);
    image.Name("kwl_Script_scr_move");
    image.U32(0);
    image.Name("dx");
    image.U32(1);
    image.Name("dy");
    image.U32(1);
    image.Name("kwl_Object_o_Player_Step_0");
    image.U32(0);
    image.Name("n");
    const uint32_t size = image.Finish();
    Variable_LoadLocalNames(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), image.bytes.data(), size);

    const std::tuple<const char*, int32_t, int32_t, std::string> names[] = {
        {"kwl_Script_scr_move", VARSCOPE_LOCAL, 100001, "dy"},
        {"kwl_Script_scr_move", VARSCOPE_LOCAL_ALT, 100000, "dx"},
        {"kwl_Object_o_Player_Step_0", VARSCOPE_LOCAL, 100000, "n"},
        {"kwl_Object_o_Player_Step_0", VARSCOPE_LOCAL, 100001, "<unknown variable>"},
        {"kwl_Script_other", VARSCOPE_LOCAL, 100000, "<unknown variable>"},
        {nullptr, VARSCOPE_LOCAL, 100000, "<unknown variable>"},
    };
    for (const auto& [context, scope, id, expected] : names)
        EXPECT_EQ(Name(scope, id, context), expected) << (context != nullptr ? context : "null") << " " << id;

    // The debugger finds a local only in the byte code that is running;
    // while none runs, no local is found.
    EXPECT_EQ(Code_Variable_Find("dy", VARIABLE_KIND_LOCAL, nullptr), -1);
    EXPECT_EQ(Code_Variable_Find("n", VARIABLE_KIND_ANY, nullptr), -1);
    // Inside running code only that code's own locals answer.
    EXPECT_EQ(Code_Variable_Find("dy", VARIABLE_KIND_LOCAL, "kwl_Script_scr_move"), 100001);
    EXPECT_EQ(Code_Variable_Find("n", VARIABLE_KIND_ANY, "kwl_Script_scr_move"), -1);
    EXPECT_EQ(Code_Variable_Find("n", VARIABLE_KIND_ANY, "kwl_Object_o_Player_Step_0"), 100000);
}

TEST_F(VariableNamesTest, ACutLocalsTableKeepsTheRecordsReadWhole)
{
    LocalsImage image;
    image.U32(2);
    image.U32(1);
    image.Name("kwl_Script_a");
    image.U32(0);
    image.Name("kept");
    image.U32(500);  // claims 500 locals the table does not hold
    image.Name("kwl_Script_b");
    const uint32_t size = image.Finish();
    Variable_LoadLocalNames(image.bytes.data(), static_cast<uint32_t>(image.bytes.size()), image.bytes.data(), size);
    EXPECT_EQ(Name(VARSCOPE_LOCAL, 100000, "kwl_Script_a"), "kept");
    EXPECT_EQ(Name(VARSCOPE_LOCAL, 100000, "kwl_Script_b"), "<unknown variable>");
}

TEST_F(VariableNamesTest, DebuggerLookupsFollowTheirKind)
{
    Variable_DefineName("score", VARSCOPE_GLOBAL, 3);
    Variable_DefineName("hp", VARSCOPE_INSTANCE, 2);
    const std::tuple<const char*, int32_t, int32_t> cases[] = {
        {"x", VARIABLE_KIND_GLOBAL, 0},           {"score", VARIABLE_KIND_GLOBAL, 100003},
        {"score", VARIABLE_KIND_INSTANCE, -1},    {"hp", VARIABLE_KIND_INSTANCE, 100002},
        {"hp", VARIABLE_KIND_GLOBAL, -1},         {"score", VARIABLE_KIND_ANY, 100003},
        {"hp", VARIABLE_KIND_ANY, 100002},        {"nothing", VARIABLE_KIND_ANY, -1},
    };
    for (const auto& [name, kind, id] : cases)
        EXPECT_EQ(Code_Variable_Find(name, kind, nullptr), id) << name << " kind " << kind;
}

TEST_F(VariableNamesTest, GlobalDefinitionsBeyondTheTableGrowItWithinBounds)
{
    EXPECT_EQ(Variable_DefineName("late", VARSCOPE_GLOBAL, 40), 100040);
    EXPECT_EQ(Name(VARSCOPE_GLOBAL, 100040), "late");
    EXPECT_EQ(Variable_GlobalNameCount(), 41);
    EXPECT_EQ(Variable_DefineName("huge", VARSCOPE_GLOBAL, INT32_MAX - 5), -1);
    EXPECT_EQ(Variable_DefineName("far", VARSCOPE_GLOBAL, 50000000), -1);

    // Counts from a damaged file are clamped, not allocated.
    Variable_InitTables(INT32_MAX, -4, 0);
    EXPECT_EQ(Variable_DefineName("kept", VARSCOPE_GLOBAL, 5), 100005);
    EXPECT_EQ(Variable_DefineName("hashed", VARSCOPE_INSTANCE, 3), 100003);
    EXPECT_EQ(Name(VARSCOPE_INSTANCE, 100003), "hashed");
    EXPECT_EQ(Variable_InstanceNameCount(), 0);
}

}  // namespace
