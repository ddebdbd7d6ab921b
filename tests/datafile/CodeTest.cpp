// Scripts, the start and end code lists, code entries and the reference
// chains of variables and functions.
#include <gtest/gtest.h>

#include <stdexcept>

#include "datafile/ImageView.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/DataFileWriter.h"

using datafile::CodeDesc;
using datafile::DataFile_Build;
using datafile::DataFileDesc;
using datafile_test::ImageView;

TEST(DataFileScripts, TableWithAbsentSlotAndCodeLists)
{
    DataFileDesc desc;
    // The middle slot is absent, so three slots are written while only the first and third have
    // records.
    desc.scripts = {datafile::ScriptDesc{"scr_a", 4}, std::nullopt, datafile::ScriptDesc{"scr_c", 9}};
    desc.globalScripts = {20, 21};
    desc.gameEndScripts = {22};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);

    const size_t scpt = image.Payload("SCPT");
    ASSERT_EQ(image.U32(scpt), 3u);
    // An absent script slot is written as a zero pointer, and the table still counts it.
    EXPECT_EQ(image.U32(scpt + 8), 0u);
    // The third slot's pointer leads to a record holding the name reference and then the code
    // index.
    const size_t c = image.U32(scpt + 12);
    EXPECT_EQ(image.Text(image.U32(c)), "scr_c");
    EXPECT_EQ(image.U32(c + 4), 9u);

    // GLOB and GMEN are each a count followed by the code indexes in the order given.
    const size_t glob = image.Payload("GLOB");
    EXPECT_EQ(image.U32(glob), 2u);
    EXPECT_EQ(image.U32(glob + 4), 20u);
    EXPECT_EQ(image.U32(glob + 8), 21u);
    const size_t gmen = image.Payload("GMEN");
    EXPECT_EQ(image.U32(gmen), 1u);
    EXPECT_EQ(image.U32(gmen + 4), 22u);
}

namespace {

// Two instructions with an operand word each (8 bytes apart), the second
// operand carrying flag bits above the reference.
CodeDesc EntryWithUses()
{
    CodeDesc c;
    c.name = "kwl_Script_a";
    c.locals = 3;
    c.argumentWord = 0x2002;
    c.startOffset = 8;
    // The words are little-endian, so each use reads 0xC0000000 with its operand after it. The
    // middle pair, 0x9E000000 then 0xEEEEEEEE, is a marker that the layout tests read back at byte
    // 12.
    c.byteCode = {
        0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0xA0,  // use 1: operand 0xA0000000
        0x00, 0x00, 0x00, 0x9E, 0xEE, 0xEE, 0xEE, 0xEE,  // an instruction that is not a use
        0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x50,  // use 2: operand 0x50000000
    };
    return c;
}

}  // namespace

TEST(DataFileCode, NewRecordPointsAtItsByteCodeFromPlus12)
{
    DataFileDesc desc;
    desc.code = {CodeDesc{.name = "kwl_Object_o_Create_0"}, EntryWithUses()};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t code = image.Payload("CODE");
    ASSERT_EQ(image.U32(code), 2u);

    // The word after the count points at the first entry's record. An entry with no byte code gets
    // a zero length at +4.
    const size_t compiled = image.U32(code + 4);
    EXPECT_EQ(image.Text(image.U32(compiled)), "kwl_Object_o_Create_0");
    EXPECT_EQ(image.U32(compiled + 4), 0u) << "compiled code has no byte code";

    // The new layout has length at +4, locals as a 16-bit value at +8, the argument word at +10, a
    // relative body offset at +12 and the start offset at +16.
    const size_t rec = image.U32(code + 8);
    EXPECT_EQ(image.U32(rec + 4), 24u);
    EXPECT_EQ(image.U16(rec + 8), 3);
    EXPECT_EQ(image.U16(rec + 10), 0x2002);
    EXPECT_EQ(image.U32(rec + 16), 8u);
    // The offset at +12 counts from its own position, not from the record or the file start.
    const size_t body = rec + 12 + image.S32(rec + 12);
    EXPECT_EQ(image.U8(body + 3), 0xC0);
    EXPECT_EQ(image.U32(body + 12), 0xEEEEEEEEu);
}

TEST(DataFileCode, OldRecordHoldsItsByteCodeAtPlus8)
{
    DataFileDesc desc;
    // With bytecode version 14 the record has no locals, argument or offset words, and the 24
    // bytes follow the length word directly.
    desc.header.bytecodeVersion = 14;
    desc.code = {EntryWithUses()};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t rec = image.U32(image.Payload("CODE") + 4);
    EXPECT_EQ(image.U32(rec + 4), 24u);
    EXPECT_EQ(image.U8(rec + 8 + 3), 0xC0);
    EXPECT_EQ(image.U32(rec + 8 + 12), 0xEEEEEEEEu);
}

TEST(DataFileCode, VariableChainKeepsTheTopBitsOfEachReference)
{
    DataFileDesc desc;
    desc.code = {EntryWithUses()};
    desc.globalVariableCount = 4;
    desc.instanceVariableCount = 5;
    desc.localVariableCount = 6;
    // Each variable gives name, scope, id and its uses as (code entry, byte offset) pairs. Both
    // uses of "score" fall on the two 0xC0 instructions of entry 0.
    desc.variables = {{"score", -5, 2, {{0, 0}, {0, 16}}}, {"arguments", -1, -6, {}}};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t vari = image.Payload("VARI");
    EXPECT_EQ(image.U32(vari + 0), 4u);
    EXPECT_EQ(image.U32(vari + 4), 5u);
    EXPECT_EQ(image.U32(vari + 8), 6u);
    // Records are 20 bytes each: name, scope, id, use count and first-use address. This is why the
    // second record is read at rec + 20.
    const size_t rec = vari + 12;
    EXPECT_EQ(image.Text(image.U32(rec)), "score");
    EXPECT_EQ(image.S32(rec + 4), -5);
    EXPECT_EQ(image.S32(rec + 8), 2);
    EXPECT_EQ(image.U32(rec + 12), 2u);
    // The first-use word is the address of use 1's instruction. The chain is then written into
    // each use's operand word at +4.
    const size_t first = image.U32(rec + 16);
    EXPECT_EQ(image.U32(first + 4), 0xA0000000u | 16) << "distance to the next use under the kept bits";
    EXPECT_EQ(image.U32(first + 16 + 4), 0x50000000u) << "the last use links nowhere";
    EXPECT_EQ(image.U32(rec + 20 + 12), 0u);
    EXPECT_EQ(image.U32(rec + 20 + 16), 0u) << "no uses: no first use";
}

TEST(DataFileCode, FunctionChainAndCodeLocals)
{
    DataFileDesc desc;
    desc.code = {EntryWithUses()};
    // The uses are listed as offset 16 and then 0, so the chain starts at the later instruction.
    // Its distance to the next use is -16, stored as 0xFFFFFFF0.
    desc.functions = {{"show_debug_message", {{0, 16}, {0, 0}}}};
    desc.codeLocals = {{"kwl_Script_a", {"i", "j"}}};
    const auto bytes = DataFile_Build(desc);
    ImageView image(bytes);
    const size_t func = image.Payload("FUNC");
    ASSERT_EQ(image.U32(func), 1u);
    EXPECT_EQ(image.Text(image.U32(func + 4)), "show_debug_message");
    EXPECT_EQ(image.U32(func + 8), 2u);
    const size_t first = image.U32(func + 12);
    EXPECT_EQ(image.U32(first + 4), static_cast<uint32_t>(-16)) << "the chain may run backwards";

    // The code-locals block follows the one FUNC record: a count, then per entry its local count
    // and code name, then an index and a name for each local.
    const size_t locals = func + 16;
    EXPECT_EQ(image.U32(locals), 1u);
    EXPECT_EQ(image.U32(locals + 4), 2u);
    EXPECT_EQ(image.Text(image.U32(locals + 8)), "kwl_Script_a");
    EXPECT_EQ(image.U32(locals + 12), 0u);
    EXPECT_EQ(image.Text(image.U32(locals + 16)), "i");
    EXPECT_EQ(image.U32(locals + 20), 1u);
    EXPECT_EQ(image.Text(image.U32(locals + 24)), "j");
}

TEST(DataFileCode, UseOutsideTheByteCodeIsRefused)
{
    DataFileDesc desc;
    desc.code = {EntryWithUses()};
    // Entry 0 has 24 bytes, so offset 16 fits, as the tests above show, but offset 20 does not.
    desc.functions = {{"f", {{0, 20}}}};  // its reference word would end past byte 24
    EXPECT_THROW(DataFile_Build(desc), std::invalid_argument);
    desc.functions = {{"f", {{1, 0}}}};  // no code entry 1
    EXPECT_THROW(DataFile_Build(desc), std::invalid_argument);
}
