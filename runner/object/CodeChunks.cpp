#include "runner/object/CodeChunks.h"

#include <cstring>
#include <string>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Code.h"
#include "runner/core/CodeLink.h"
#include "runner/core/Console.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/object/VariableNames.h"

CodeChunkInfo CodeChunks;

namespace {

constexpr uint32_t kInstructionSize = 4;
constexpr uint32_t kOperandFollows = 0x40000000;
constexpr uint32_t kUseSize = 8;  // the using instruction and its reference word

// New opcode of each old one; the old comparisons 17 to 22 all become 21.
constexpr uint8_t kOldOpcodeTable[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                         20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
constexpr uint32_t kCompareOpcode = 21;

// Operand size in bytes of a byte-code data type.
uint32_t OperandSize(uint32_t type)
{
    switch (type) {
    case 0:
    case 3:
        return 8;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        return 4;
    default:
        return 0;
    }
}

uint32_t InstructionSize(uint32_t word)
{
    uint32_t size = kInstructionSize;
    if ((word & kOperandFollows) != 0)
        size += OperandSize((word >> 16) & 0xF);
    return size;
}

uint32_t ConvertOldWord(uint32_t word)
{
    uint32_t old = (word >> 24) & 0x1F;
    uint32_t opcode = kOldOpcodeTable[old];
    uint32_t converted = (word & 0xE0FFFFFF) | opcode << 24;
    // The kind is taken from the whole top byte, flag bits included, as
    // stored files were converted that way.
    if (opcode == kCompareOpcode)
        converted = (converted & 0xFFFF00FF) | (((word >> 24) - 16) & 0xFF) << 8;
    return converted;
}

// Steps through `length` bytes of byte code; false when an instruction
// runs past the end.
bool StepInstructions(const uint8_t* byteCode, uint32_t length)
{
    uint32_t at = 0;
    while (at < length) {
        if (length - at < kInstructionSize)
            return false;
        uint32_t size = InstructionSize(Wad_U32At(byteCode + at));
        if (size > length - at)
            return false;
        at += size;
    }
    return true;
}

// How a chain of uses is patched: which bits of each reference word stay,
// and how the distance to the next use is read from the old word.
struct ChainRule {
    uint32_t keepMask;
    uint32_t distanceBits;  // 32: a u32 distance added with wrap-around, else a signed field of that width
};
constexpr ChainRule kFunctionChain = {0, 32};
constexpr ChainRule kOldVariableChain = {0xF0000000, 29};
constexpr ChainRule kVariableChain = {0xF0000000, 28};

int64_t ChainDistance(const ChainRule& rule, uint32_t old)
{
    uint32_t field = old & ((1u << rule.distanceBits) - 1);
    uint32_t sign = 1u << (rule.distanceBits - 1);
    return (field & sign) != 0 ? int64_t(field) - (int64_t(1) << rule.distanceBits) : int64_t(field);
}

bool UseInsideCode(int64_t position)
{
    int64_t start = CodeChunks.spanOffset;
    int64_t end = start + CodeChunks.spanSize;
    return CodeChunks.spanSize != 0 && position >= start && position + kUseSize <= end;
}

// Writes `index` into each of `count` uses from `first`. Every use must lie
// in the CODE payload; more uses than that payload can hold are refused, so
// a looping chain ends.
bool PatchChain(const char* tag, const char* name, uint32_t count, uint32_t first, int32_t index,
                const ChainRule& rule)
{
    if (count == 0)
        return true;
    if (count > CodeChunks.spanSize / kUseSize)
        return Wad_Fail(tag, "\"%s\" claims %u uses, more than the code chunk can hold", name, count);
    int64_t position = first;
    for (uint32_t i = 0; i < count; ++i) {
        if (!UseInsideCode(position))
            return Wad_Fail(tag, "use %u of \"%s\" (offset %lld) lies outside the code chunk", i, name,
                            static_cast<long long>(position));
        uint8_t* word = Wad_Image + position + 4;
        uint32_t old = Wad_U32At(word);
        Wad_PutU32At(word, (old & rule.keepMask) | (uint32_t(index) & ~rule.keepMask));
        // Function distances are u32 and wrap, which is how a chain steps
        // back to an earlier code entry.
        position = rule.distanceBits == 32 ? int64_t(uint32_t(uint64_t(position) + old))
                                           : position + ChainDistance(rule, old);
    }
    return true;
}

// The name of a reference record; fails the load when it is damaged.
bool RecordName(const char* tag, uint32_t nameOffset, const char** name)
{
    *name = Wad_String(nameOffset);
    if (*name == nullptr)
        return Wad_Fail(tag, "a name offset (%u) lies outside the file", nameOffset);
    return true;
}

bool FailUnresolved(const char* format, const char* name)
{
    char text[512];
    snprintf(text, sizeof text, format, name);
    return Wad_FailText(text);
}

// The byte code of one code record: its place in the image and length.
struct ByteCodePlace {
    uint32_t offset;
    uint32_t length;
    bool shared;  // version 15 and later: another record's byte code
};

bool LocateByteCode(uint32_t index, uint32_t record, ByteCodePlace* place)
{
    bool newLayout = GameHeader.bytecode15;
    uint32_t recordSize = newLayout ? 20 : 8;
    if (!Wad_RangeInside(record, recordSize))
        return Wad_Fail("CODE", "code record %u (offset %u) lies outside the file", index, record);
    place->length = Wad_U32At(Wad_Image + record + 4);
    place->shared = newLayout && Wad_U32At(Wad_Image + record + 16) != 0;
    int64_t start = int64_t(record) + 8;
    if (newLayout)
        start = int64_t(record) + 12 + Wad_S32At(Wad_Image + record + 12);
    if (start < 0 || !Wad_RangeInside(uint64_t(start), place->length))
        return Wad_Fail("CODE", "the byte code of code record %u lies outside the file", index);
    place->offset = uint32_t(start);
    return true;
}

bool ConvertRecord(uint32_t index)
{
    uint32_t record = Wad_U32At(CodeChunks.offsets + 4 * index);
    ByteCodePlace place{};
    if (!LocateByteCode(index, record, &place))
        return false;
    if (place.shared)
        return true;
    uint8_t* byteCode = Wad_Image + place.offset;
    bool complete = GameHeader.bytecode15 ? StepInstructions(byteCode, place.length)
                                          : Code_ConvertOldOpcodes(byteCode, place.length);
    if (!complete)
        return Wad_Fail("CODE", "the byte code of code record %u ends inside an instruction", index);
    return true;
}

bool LoadOldVariables(const WadChunk& chunk)
{
    for (uint32_t at = 0; chunk.size - at >= 12; at += 12) {
        const uint8_t* record = chunk.payload + at;
        const char* name = nullptr;
        if (!RecordName("VARI", Wad_U32At(record), &name))
            return false;
        int32_t id = Variable_FindOrAddName(name);
        if (id < 0)
            return FailUnresolved("Error on load\nUnable to find variable %s\n", name);
        if (!PatchChain("VARI", name, Wad_U32At(record + 4), Wad_U32At(record + 8), id, kOldVariableChain))
            return false;
    }
    return true;
}

int32_t DefineName(const char* name, int32_t scope, int32_t slot)
{
    return Variable_DefineName(name, scope, slot);
}

void ReadVariableCounts(const WadChunk& chunk)
{
    CodeChunks.globalCount = Wad_S32At(chunk.payload);
    CodeChunks.instanceCount = Wad_S32At(chunk.payload + 4);
    CodeChunks.localCount = Wad_S32At(chunk.payload + 8);
    if (CodeChunks.instanceCount == 0)
        CodeChunks.instanceCount = 2;
    Variable_InitTables(CodeChunks.globalCount, CodeChunks.instanceCount, CodeChunks.localCount);
    DebugConsole->Output("got %d global variables\n", CodeChunks.globalCount);
    DebugConsole->Output("got %d instance variables\n", CodeChunks.instanceCount);
    DebugConsole->Output("got %d local variables\n", CodeChunks.localCount);
}

// A slot the variable tables can hold: global slots below the chunk's
// global count, any other slot from 0 up to the slot of "arguments".
bool SlotAllowed(const char* name, int32_t scope, int32_t slot)
{
    if (slot < 0 || slot > VARIABLE_ARGUMENTS_SLOT)
        return Wad_Fail("VARI", "variable \"%s\" has slot %d, outside the variable tables", name, slot);
    if (scope == VARIABLE_SCOPE_GLOBAL && slot >= CodeChunks.globalCount)
        return Wad_Fail("VARI", "global variable \"%s\" has slot %d, beyond the %d global variables", name, slot,
                        CodeChunks.globalCount);
    return true;
}

// With script objects, slots 0 and 1 of an object hold its prototype and
// element store (the global object's too, which keeps the global
// variables by slot). Slot 0 may only be named "prototype", the name
// scripts read a constructor's prototype by, and slot 1 only by a name no
// script can spell (files may name both so): any other variable there
// would overwrite them.
bool ReservedSlotKept(const char* name, int32_t scope, int32_t slot)
{
    if (!GameHeader.scriptObjects || (scope != VARIABLE_SCOPE_INSTANCE && scope != VARIABLE_SCOPE_GLOBAL) ||
        slot < 0 || slot > 1 || name[0] == '\x01' || (slot == 0 && strcmp(name, "prototype") == 0))
        return true;
    return Wad_Fail("VARI", "variable \"%s\" has slot %d, which objects keep for themselves", name, slot);
}

bool LoadVariableRecord(const uint8_t* record)
{
    const char* name = nullptr;
    if (!RecordName("VARI", Wad_U32At(record), &name))
        return false;
    int32_t scope = Wad_S32At(record + 4);
    int32_t id = Wad_S32At(record + 8);
    if (id == VARIABLE_SCOPE_LOOKUP) {
        scope = VARIABLE_SCOPE_LOOKUP;
        if (GameHeader.scriptObjects && strcmp(name, "arguments") == 0) {
            scope = VARIABLE_SCOPE_INSTANCE;
            id = VARIABLE_ARGUMENTS_SLOT;
        }
    }
    if (scope != VARIABLE_SCOPE_LOOKUP && !SlotAllowed(name, scope, id))
        return false;
    if (!ReservedSlotKept(name, scope, id))
        return false;
    int32_t variable = DefineName(name, scope, id);
    if (variable < 0)
        return FailUnresolved("Error on load\nUnable to find variable %s\n", name);
    return PatchChain("VARI", name, Wad_U32At(record + 12), Wad_U32At(record + 16), variable, kVariableChain);
}

bool LoadNewVariables(const WadChunk& chunk)
{
    ReadVariableCounts(chunk);
    if (GameHeader.scriptObjects)
        DefineName("arguments", VARIABLE_SCOPE_INSTANCE, VARIABLE_ARGUMENTS_SLOT);
    for (uint32_t at = 12; chunk.size - at > 19; at += 20) {
        if (Wad_U32At(chunk.payload + at) == 0)
            break;
        if (!LoadVariableRecord(chunk.payload + at))
            return false;
    }
    return true;
}

// Checks the code-locals table at [at, end) of the FUNC payload; every
// count must fit and every name must be a text inside the image.
bool CheckCodeLocals(const WadChunk& chunk, uint32_t at)
{
    uint32_t size = chunk.size - at;
    if (size < 4)
        return Wad_Fail("FUNC", "the code-locals table is cut off");
    const uint8_t* table = chunk.payload + at;
    uint32_t records = Wad_U32At(table);
    uint32_t cursor = 4;
    for (uint32_t r = 0; r < records; ++r) {
        if (size - cursor < 8)
            return Wad_Fail("FUNC", "code-locals record %u runs past the chunk's end", r);
        uint32_t locals = Wad_U32At(table + cursor);
        const char* name = nullptr;
        if (!RecordName("FUNC", Wad_U32At(table + cursor + 4), &name))
            return false;
        cursor += 8;
        if (locals > (size - cursor) / 8)
            return Wad_Fail("FUNC", "the %u locals of \"%s\" run past the chunk's end", locals, name);
        for (uint32_t i = 0; i < locals; ++i, cursor += 8)
            if (!RecordName("FUNC", Wad_U32At(table + cursor + 4), &name))
                return false;
    }
    Variable_LoadLocalNames(Wad_Image, Wad_Length, table, cursor);
    return true;
}

bool PatchFunction(const uint8_t* record)
{
    const char* name = nullptr;
    if (!RecordName("FUNC", Wad_U32At(record), &name))
        return false;
    int32_t index = FUNCTION_NOT_FOUND;
    Function_Find(name, &index);
    if (index < 0)
        return FailUnresolved("Error on load\nUnable to find function %s\n", name);
    return PatchChain("FUNC", name, Wad_U32At(record + 4), Wad_U32At(record + 8), index, kFunctionChain);
}

// Whether any code record has byte code: that decides the run's mode.
bool CarriesByteCode(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t record = Wad_U32At(CodeChunks.offsets + 4 * i);
        if (Wad_RangeInside(record, 8) && Wad_U32At(Wad_Image + record + 4) > 0)
            return true;
    }
    return false;
}

}  // namespace

bool Code_ConvertOldOpcodes(uint8_t* byteCode, uint32_t length)
{
    uint32_t at = 0;
    while (at < length) {
        if (length - at < kInstructionSize)
            return false;
        uint32_t word = Wad_U32At(byteCode + at);
        uint32_t size = InstructionSize(word);
        if (size > length - at)
            return false;
        Wad_PutU32At(byteCode + at, ConvertOldWord(word));
        at += size;
    }
    return true;
}

uint32_t Code_IndexLimit()
{
    if (CodeLink_Current != nullptr)
        return CodeLink_Current->codeCount > 0 ? uint32_t(CodeLink_Current->codeCount) : 0;
    return CodeChunks.count;
}

bool Code_Load(const WadChunk& chunk)
{
    if (chunk.size < 4)
        return Wad_Fail("CODE", "the chunk is %u bytes long, too short for its count", chunk.size);
    uint32_t count = Wad_U32At(chunk.payload);
    if (count > (chunk.size - 4) / 4)
        return Wad_Fail("CODE", "its %u code records do not fit its %u bytes", count, chunk.size);
    CodeChunks.count = count;
    CodeChunks.offsets = chunk.payload + 4;
    if (CarriesByteCode(count)) {
        // A byte-code run: the compiled routines are not used at all.
        CompiledCodeMode = false;
        CodeLink_Current = nullptr;
        return true;
    }
    if (CodeLink_Current != nullptr) {
        std::string message;
        if (!CodeLink_CheckCodeChunk(*CodeLink_Current, Wad_Image, Wad_Length, chunk.offset, chunk.size, &message))
            return Wad_Fail("CODE", "%s", message.c_str());
    }
    return true;
}

bool Code_ConvertChunk(const WadChunk& chunk)
{
    if (chunk.size < 4 || Wad_U32At(chunk.payload) > (chunk.size - 4) / 4)
        return Wad_Fail("CODE", "its code records do not fit its %u bytes", chunk.size);
    CodeChunks.count = Wad_U32At(chunk.payload);
    CodeChunks.offsets = chunk.payload + 4;
    for (uint32_t i = 0; i < CodeChunks.count; ++i)
        if (!ConvertRecord(i))
            return false;
    return true;
}

bool VARI_Load(const WadChunk& chunk)
{
    if (chunk.size < 32)
        return false;
    CodeChunks.globalCount = CodeChunks.instanceCount = CodeChunks.localCount = 0;
    CodeChunks.variPayload = chunk.payload;
    CodeChunks.variWords = chunk.size / 4;
    return GameHeader.bytecode15 ? LoadNewVariables(chunk) : LoadOldVariables(chunk);
}

bool FUNC_Load(const WadChunk& chunk)
{
    uint32_t count = 0;
    uint32_t first = 0;
    if (GameHeader.bytecode15) {
        if (chunk.size < 4)
            return Wad_Fail("FUNC", "the chunk is %u bytes long, too short for its count", chunk.size);
        count = Wad_U32At(chunk.payload);
        first = 4;
        if (count > (chunk.size - 4) / 12)
            return Wad_Fail("FUNC", "its %u function records do not fit its %u bytes", count, chunk.size);
    } else {
        count = chunk.size / 12;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (!PatchFunction(chunk.payload + first + 12 * i))
            return false;
    CodeChunks.functionRecords = chunk.payload + first;
    CodeChunks.functionCount = count;
    CodeChunks.functionTableOffset = chunk.offset + first;
    uint32_t rest = first + 12 * count;
    if (GameHeader.bytecode15 && rest < chunk.size)
        return CheckCodeLocals(chunk, rest);
    return true;
}

void CodeChunks_Reset()
{
    CodeChunks = CodeChunkInfo{};
    CompiledCodeMode = true;
}
