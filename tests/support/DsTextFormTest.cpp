// The text forms of every kind: the stored examples byte for byte, round
// trips against texts built independently (python3 struct.pack, noted
// beside each), the older marks, the legacy layouts and the colon text, and
// damaged or hostile texts that must neither crash nor allocate without
// bound.

#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "support/DsScriptTest.h"

namespace {

class TextForm : public DsScriptTest {
public:
    void SetUp() override
    {
        DsScriptTest::SetUp();
        // Unsupported kinds are logged on the main console.
        m_savedMain = MainConsole;
        MainConsole = &m_quiet;
    }
    void TearDown() override
    {
        MainConsole = m_savedMain;
        DsScriptTest::TearDown();
    }

    std::string Write(const char* builtin, double id)
    {
        RValue result = Call(builtin, {Real(id)});
        std::string text = Value_Kind(&result) == VALUE_STRING ? Value_GetCString(&result) : "<not a string>";
        Value_Release(&result);
        return text;
    }

    // Creates one structure with `create`, reads `text` into it and writes
    // it back with `write`.
    std::string ReadBack(const char* create, const char* read, const char* write, const std::string& text)
    {
        double id = CallReal(create);
        Call(read, {Real(id), Str(text.c_str())});
        return Write(write, id);
    }

private:
    tagIConsole* m_savedMain = nullptr;
    DummyConsole m_quiet;
};

// Built with struct.pack('<i'/'<q'/'<d') from the layouts: stack of 1, "ab",
// int64 7, undefined, bool true, int32 -2 and the array [["x", 2], [1]].
const char* const kStackText =
    "660000000700000000000000000000000000F03F010000000200000061620A0000000700000000000000050000000D00000000000000"
    "0000F03F07000000FEFFFFFF0200000002000000020000000100000001000000780000000000000000000000400100000000000000"
    "000000000000F03F";
// Queue tail 3, head 1, capacity 4; slots 9, "a", 2, 0.
const char* const kQueueText =
    "CA000000030000000100000004000000000000000000000000002240010000000100000061000000000000000000000040000000000"
    "000000000000000";
// Priority queue of ("v", 5) and (3, "p"): the priorities, then the values.
const char* const kPriorityText =
    "F601000002000000000000000000000000001440010000000100000070010000000100000076000000000000000000000840";
// Grid 2 x 2, column by column: 1, 2, "c", undefined.
const char* const kGridText =
    "5A020000020000000200000000000000000000000000F03F00000000000000000000004001000000010000006305000000";
// Map {"k": int32 4}.
const char* const kMapText = "920100000100000001000000010000006B0700000004000000";

TEST_F(TextForm, StoredExamplesAreWrittenByteForByte)
{
    double empty = CallReal("ds_list_create");
    EXPECT_EQ(Write("ds_list_write", empty), "2E01000000000000");
    double one = CallReal("ds_list_create");
    Call("ds_list_add", {Real(one), Real(1)});
    EXPECT_EQ(Write("ds_list_write", one), "2E0100000100000000000000000000000000F03F");
    double text = CallReal("ds_list_create");
    Call("ds_list_add", {Real(text), Str("a")});
    EXPECT_EQ(Write("ds_list_write", text), "2E01000001000000010000000100000061");
    double map = CallReal("ds_map_create");
    Call("ds_map_add", {Real(map), Str("a"), Real(1)});
    EXPECT_EQ(Write("ds_map_write", map), "920100000100000001000000010000006100000000000000000000F03F");
    double grid = CallReal("ds_grid_create", {Real(1), Real(1)});
    EXPECT_EQ(Write("ds_grid_write", grid), "5A0200000100000001000000000000000000000000000000");
}

TEST_F(TextForm, EveryKindReadsIndependentTextsAndWritesThemBackUnchanged)
{
    struct Case {
        const char* create;
        const char* read;
        const char* write;
        const char* text;
    };
    const Case cases[] = {
        {"ds_stack_create", "ds_stack_read", "ds_stack_write", kStackText},
        {"ds_queue_create", "ds_queue_read", "ds_queue_write", kQueueText},
        {"ds_priority_create", "ds_priority_read", "ds_priority_write", kPriorityText},
        {"ds_map_create", "ds_map_read", "ds_map_write", kMapText},
        {"ds_list_create", "ds_list_read", "ds_list_write", "2E0100000100000000000000000000000000F03F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBack(c.create, c.read, c.write, c.text), c.text) << c.read;
    double grid = CallReal("ds_grid_create", {Real(5), Real(5)});
    Call("ds_grid_read", {Real(grid), Str(kGridText)});
    EXPECT_EQ(Write("ds_grid_write", grid), kGridText);

    // What the reads made, through the built-ins.
    EXPECT_EQ(CallReal("ds_grid_width", {Real(grid)}), 2.0);
    EXPECT_EQ(CallShow("ds_grid_get", {Real(grid), Real(1), Real(0)}), "\"c\"");
    EXPECT_EQ(CallShow("ds_grid_get", {Real(grid), Real(0), Real(1)}), "2");
    EXPECT_EQ(CallShow("ds_queue_dequeue", {Real(0)}), "\"a\"");
    EXPECT_EQ(CallShow("ds_queue_dequeue", {Real(0)}), "2");
    EXPECT_EQ(CallShow("ds_queue_dequeue", {Real(0)}), "undefined");
    EXPECT_EQ(CallShow("ds_priority_find_max", {Real(0)}), "3");  // "p" ranks above 5
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(0), Str("k")}), "int32:4");
    EXPECT_EQ(CallShow("ds_stack_pop", {Real(0)}), "kind:2");
    EXPECT_EQ(CallShow("ds_stack_pop", {Real(0)}), "int32:-2");
}

TEST_F(TextForm, LowerCaseDigitsReadLikeUpperCase)
{
    std::string lower = kMapText;
    for (char& c : lower)
        c = char(std::tolower(c));
    EXPECT_EQ(ReadBack("ds_map_create", "ds_map_read", "ds_map_write", lower), kMapText);
}

TEST_F(TextForm, OlderMarksAndTheLegacyFlagSelectTheOlderValueLayouts)
{
    // Mark 101: real 1, string "o", then an int32 kind without a payload.
    double stack = CallReal("ds_stack_create");
    Call("ds_stack_read", {Real(stack), Str("650000000300000000000000000000000000F03F01000000010000006F07000000")});
    EXPECT_EQ(CallShow("ds_stack_pop", {Real(stack)}), "int32:0");
    EXPECT_EQ(CallShow("ds_stack_pop", {Real(stack)}), "\"o\"");
    EXPECT_EQ(CallShow("ds_stack_pop", {Real(stack)}), "1");

    // Legacy values: kind, real and text always present; the value is the text.
    const char* legacy = "2E0100000200000000000000000000000000F83F010000007401000000000000000000000000000000";
    double list = CallReal("ds_list_create");
    Call("ds_list_read", {Real(list), Str(legacy), Real(1)});
    EXPECT_EQ(CallShow("ds_list_find_value", {Real(list), Real(0)}), "\"t\"");
    EXPECT_EQ(CallShow("ds_list_find_value", {Real(list), Real(1)}), "\"\"");
    // Without the flag (or with a fourth argument) the same text is read in
    // the current layout.
    Call("ds_list_read", {Real(list), Str(legacy)});
    EXPECT_EQ(CallShow("ds_list_find_value", {Real(list), Real(0)}), "1.5");
}

TEST_F(TextForm, MarksAreNotKeptAndPointersNeverComeBackOutOfAText)
{
    double list = CallReal("ds_list_create");
    double inner = CallReal("ds_map_create");
    Call("ds_list_add", {Real(list), Real(inner)});
    Call("ds_list_mark_as_map", {Real(list), Real(0)});
    double copy = CallReal("ds_list_create");
    Call("ds_list_read", {Real(copy), Str(Write("ds_list_write", list).c_str())});
    RValue item = Call("ds_list_set_post", {Real(copy), Real(0), Real(inner)});
    EXPECT_EQ(Show(item), "0");  // the stored value, marks included: none
    Value_Release(&item);

    // A pointer kind carries an address: it reads back as a plain integer.
    Call("ds_list_read", {Real(copy), Str("2E0100000100000003000000EFBEADDE00000000")});
    EXPECT_EQ(CallShow("ds_list_find_value", {Real(copy), Real(0)}), "int64:3735928559");
}

// A bool keeps its number; one stored as the integer 1's bits (5e-324 as a
// number, false to every truth test) comes back as the true it was meant for.
TEST_F(TextForm, ABoolStoredAsAnIntegersBitsReadsBackAsTrue)
{
    EXPECT_EQ(ReadBack("ds_list_create", "ds_list_read", "ds_list_write",
                       "2E010000020000000D0000000100000000000000"
                       "0D0000000000000000000040"),
              "2E010000020000000D000000000000000000F03F0D0000000000000000000040");
}

TEST_F(TextForm, AnotherKindsTextChangesNothingButAMapIsEmptiedFirst)
{
    const char* listText = "2E0100000100000000000000000000000000F03F";
    double grid = CallReal("ds_grid_create", {Real(2), Real(3)});
    Call("ds_grid_read", {Real(grid), Str(listText)});
    EXPECT_EQ(CallReal("ds_grid_height", {Real(grid)}), 3.0);
    double map = CallReal("ds_map_create");
    Call("ds_map_add", {Real(map), Str("kept?"), Real(1)});
    Call("ds_map_read", {Real(map), Str(listText)});
    EXPECT_EQ(CallReal("ds_map_size", {Real(map)}), 0.0);
}

TEST_F(TextForm, ColonTextOfMaps)
{
    double map = CallReal("ds_map_create");
    Call("ds_map_read", {Real(map), Str("0:3FF0000000000000:4000000000000000,3:6162:6364")});
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(map), Real(1)}), "2");
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(map), Str("ab")}), "\"cd\"");
    // Missing low digits of a real are zero.
    Call("ds_map_read", {Real(map), Str("0:3FF:4")});
    EXPECT_EQ(CallShow("ds_map_find_value", {Real(map), Real(1)}), "2");

    // Refused fields: more than 16 digits, an odd digit count for a string,
    // lower-case digits. The map keeps what came before the bad record.
    const char* refused[] = {"0:3FF00000000000000:4", "3:616:6364", "0:3ff:4", "1:", "0:3FF"};
    for (const char* text : refused) {
        Call("ds_map_read", {Real(map), Str(text)});
        EXPECT_EQ(CallReal("ds_map_size", {Real(map)}), 0.0) << text;
    }
}

TEST_F(TextForm, HostileCountsAndNestingNeitherCrashNorAllocateWithoutBound)
{
    struct Case {
        const char* create;
        const char* read;
        const char* size;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"ds_list_create", "ds_list_read", "ds_list_size", "2E010000FFFFFF7F00000000"},    // count 2^31-1
        {"ds_list_create", "ds_list_read", "ds_list_size", "2E010000FFFFFFFF"},            // count -1
        {"ds_stack_create", "ds_stack_read", "ds_stack_size", "66000000FFFFFF7F"},
        {"ds_priority_create", "ds_priority_read", "ds_priority_size", "F6010000FFFFFF7F"},
        {"ds_map_create", "ds_map_read", "ds_map_size", "92010000FFFFFF7F"},
        {"ds_queue_create", "ds_queue_read", "ds_queue_size", "CA000000FFFFFF7F00000000FFFFFF7F"},
        // Head past tail, tail past the capacity.
        {"ds_queue_create", "ds_queue_read", "ds_queue_size", "CA0000000100000002000000020000000000000000000000000000000000000000000000"},
        {"ds_queue_create", "ds_queue_read", "ds_queue_size", "CA00000003000000000000000100000000000000000000000000000000000000"},
        // An array of 2^31-1 rows, and a row of 2^31-1 values.
        {"ds_list_create", "ds_list_read", "ds_list_size", "2E0100000100000002000000FFFFFF7F"},
        {"ds_list_create", "ds_list_read", "ds_list_size", "2E010000010000000200000001000000FFFFFF7F"},
    };
    for (const Case& c : cases) {
        double id = CallReal(c.create);
        Call(c.read, {Real(id), Str(c.text.c_str())});
        EXPECT_LE(CallReal(c.size, {Real(id)}), 1.0) << c.text;
    }
    double grid = CallReal("ds_grid_create", {Real(1), Real(1)});
    for (const char* text : {"5A020000FFFFFF7FFFFFFF7F", "5A02000000000100000001000000000000000000", "5A020000FFFFFFFF02000000"}) {
        Call("ds_grid_read", {Real(grid), Str(text)});
        EXPECT_EQ(CallReal("ds_grid_width", {Real(grid)}) * CallReal("ds_grid_height", {Real(grid)}), 0.0) << text;
    }

    // A grid of 2,046,820,954 x 0 cells (kept from the fuzz target, where
    // its columns were walked one by one for seconds) and its mirror: no
    // cells, but a side past any grid's, so the text is refused.
    for (const char* text : {"5A0200005A02007A00000000", "5A020000000000005A02007A"}) {
        Call("ds_grid_read", {Real(grid), Str(text)});
        EXPECT_EQ(CallReal("ds_grid_width", {Real(grid)}), 0.0) << text;
        EXPECT_EQ(CallReal("ds_grid_height", {Real(grid)}), 0.0) << text;
    }
    // Arrays nested ten thousand deep: read without running out of stack.
    std::string deep = "2E01000001000000";
    for (int i = 0; i < 10000; ++i)
        deep += "020000000100000001000000";
    deep += "0000000000000000000000000";
    double list = CallReal("ds_list_create");
    Call("ds_list_read", {Real(list), Str(deep.c_str())});
    EXPECT_EQ(CallReal("ds_list_size", {Real(list)}), 1.0);
}

}  // namespace
