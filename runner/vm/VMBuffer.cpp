// Preparing a buffer's handlers, and building code entries over their CODE
// records when the game runs byte code.
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Code.h"
#include "runner/core/MemoryManager.h"
#include "runner/object/CodeChunks.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/object/VariableNames.h"
#include "runner/vm/ByteCodeEntry.h"
#include "runner/vm/VMFormat.h"
#include "runner/vm/VMHandlers.h"
#include "runner/vm/VMVerify.h"

namespace {

// The fast form of an instruction, or its slot's handler.
VMHandler ChooseHandler(uint32_t word, const uint8_t* operand)
{
    uint32_t slot = VM_Slot(word);
    const bool hasOperand = (word & VM_OPERAND_FLAG) != 0;
    if (slot == 5 && hasOperand && VM_FirstType(word) == VM_TYPE_VARIABLE &&
        VM_SecondType(word) == VM_TYPE_VARIABLE && VM_Field16(word) == VM_SCOPE_LOCAL)
        return VM_PopLocal;
    if (slot == 7 && VM_Mode(word) == 0 && ((word >> 16) & 0xFF) == 0x52)
        return VM_ConvIntToValue;
    if (slot == 25 && VM_FirstType(word) == VM_TYPE_INT && hasOperand) {
        int32_t index = VM_Load<int32_t>(operand);
        if (index >= 0 && index < VM_SCRIPT_BASE)
            return VM_CallBuiltinFast;
        if (index >= VM_SCRIPT_BASE && index < VM_EXTENSION_BASE && index != VM_SCRIPT_EXECUTE)
            return VM_CallScriptFast;
        return VM_Call;
    }
    return VM_HandlerTable[slot];
}

// A push whose whole work is copying its operand, or reading an argument of
// the running function: the run loop's own operation for it.
VMFastOp PushOperation(uint32_t word, const uint8_t* operand, int64_t* value)
{
    const bool hasOperand = (word & VM_OPERAND_FLAG) != 0;
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        if (!hasOperand)
            return VMF_HANDLER;
        *value = VM_Load<int64_t>(operand);
        return VMF_PUSH8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        if (!hasOperand)
            return VMF_HANDLER;
        *value = VM_Load<int32_t>(operand);
        return VMF_PUSH4;
    case VM_TYPE_VARIABLE: {
        const uint32_t reference = hasOperand ? VM_Load<uint32_t>(operand) : 0;
        const uint32_t wholeInWord = VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD;
        const uint32_t form = reference & (wholeInWord | VM_REF_SCOPE_PLUS_ID_BASE);
        if (hasOperand && form == VM_REF_SCOPE_IN_WORD && VM_Field16(word) == VM_SCOPE_LOCAL) {
            *value = int64_t(reference & VM_REF_ID_MASK) - VARIABLE_ID_BASE;
            return VMF_PUSH_LOCAL_ELEM;
        }
        if (form != wholeInWord)
            return VMF_HANDLER;
        if (VM_Field16(word) == VM_SCOPE_LOCAL) {
            *value = int64_t(reference & VM_REF_ID_MASK) - VARIABLE_ID_BASE;
            return VMF_PUSH_LOCAL;
        }
        if (VM_Field16(word) != VM_SCOPE_ARGUMENT || (reference & 0xFF00) != 0)
            return VMF_HANDLER;
        *value = reference & 0xFF;
        return VMF_PUSH_ARG;
    }
    case VM_TYPE_IMMEDIATE:
        *value = VM_Field16(word);
        return VMF_PUSH4;
    default:
        return VMF_HANDLER;
    }
}

// Whether arithmetic instruction `word` in a script mode combines two
// numbers as the typed mode does (the sum, difference or product of the
// two, a number value), so the run loop's number operations serve it and
// only other operands need its handler.
bool ScriptModeCombinesNumbers(uint32_t word)
{
    const uint32_t mode = VM_Mode(word);
    switch (VM_Opcode(word) & 0x1F) {
    case VM_OP_ADD: return mode == 1 || mode == 2;
    case VM_OP_SUB:
    case VM_OP_MUL: return mode == 1;
    default: return false;
    }
}

// The typed arithmetic the run loop does itself: int and double pairs, and
// number values.
VMFastOp ArithmeticOperation(uint32_t word)
{
    const uint32_t pair = (word >> 16) & 0xFF;
    if (VM_Mode(word) != 0) {
        // Script modes make a number value of ints and doubles as well: only
        // the pair of values keeps the typed operation's shape.
        if (pair != 0x55 || !ScriptModeCombinesNumbers(word))
            return VMF_HANDLER;
        const uint32_t slot = VM_Opcode(word) & 0x1F;
        return slot == VM_OP_ADD ? VMF_ADD_VV : slot == VM_OP_SUB ? VMF_SUB_VV : VMF_HANDLER;
    }
    switch (VM_Opcode(word) & 0x1F) {
    case VM_OP_ADD: return pair == 0x22 ? VMF_ADD_II : pair == 0x00 ? VMF_ADD_DD : pair == 0x55 ? VMF_ADD_VV : VMF_HANDLER;
    case VM_OP_SUB: return pair == 0x22 ? VMF_SUB_II : pair == 0x00 ? VMF_SUB_DD : pair == 0x55 ? VMF_SUB_VV : VMF_HANDLER;
    case VM_OP_MUL: return pair == 0x22 ? VMF_MUL_II : pair == 0x00 ? VMF_MUL_DD : VMF_HANDLER;
    default: return VMF_HANDLER;
    }
}

// Whether both operand types of a pair are ints, doubles or values, at
// least one of them a value: what the run loop's number operations take.
bool NumberPairWithValue(uint32_t pair)
{
    auto plain = [](uint32_t type) { return type == VM_TYPE_INT || type == VM_TYPE_DOUBLE; };
    const uint32_t left = pair >> 4;
    const uint32_t right = pair & 0xF;
    return (left == VM_TYPE_VARIABLE || plain(left)) && (right == VM_TYPE_VARIABLE || plain(right)) &&
           (left == VM_TYPE_VARIABLE || right == VM_TYPE_VARIABLE);
}

// The script modes' comparisons the run loop decides for two numbers: the
// relational ones and the equalities, not "in".
bool ScriptNumberComparison(uint32_t kind)
{
    return (kind >= 7 && kind <= 10) || (kind >= 12 && kind <= 15);
}

// Whether both operand types of a pair are ints, doubles or values: the
// script modes read each as a number.
bool ScriptNumberPair(uint32_t pair)
{
    auto number = [](uint32_t type) {
        return type == VM_TYPE_INT || type == VM_TYPE_DOUBLE || type == VM_TYPE_VARIABLE;
    };
    return number(pair >> 4) && number(pair & 0xF);
}

// Decodes the instruction at `at`; `indexOfWord` is complete.
VMInstruction Decode(const uint8_t* code, int32_t size, int32_t at, const int32_t* indexOfWord)
{
    const uint32_t word = VM_Load<uint32_t>(code + at);
    const uint8_t* operand = code + at + 4;
    VMInstruction instruction{};
    instruction.layout = -1;
    instruction.handler = ChooseHandler(word, operand);
    instruction.offset = at;
    instruction.next = at + VM_InstructionLength(word);
    VMFastOp op = VMF_HANDLER;
    const uint32_t pair = (word >> 16) & 0xFF;
    if (instruction.handler == VM_Push || instruction.handler == VM_PushImmediate) {
        op = PushOperation(instruction.handler == VM_PushImmediate ? (word | 0x000F0000u) : word, operand,
                           &instruction.operand);
    } else if (instruction.handler == VM_PushLocal && (word & VM_OPERAND_FLAG) != 0 &&
               VM_FirstType(word) == VM_TYPE_VARIABLE) {
        // (Other types carry no operand bytes: such a word, which only a
        // path nobody takes can hold, keeps its handler.)
        instruction.operand = int64_t(VM_Load<uint32_t>(operand) & VM_REF_ID_MASK) - VARIABLE_ID_BASE;
        op = VMF_PUSH_LOCAL;
    } else if (instruction.handler == VM_Dup) {
        const uint32_t type = VM_FirstType(word);
        if ((word & 0xFFFF) == 0 && (type == VM_TYPE_INT || type == VM_TYPE_FLOAT || type == VM_TYPE_BOOL))
            op = VMF_DUP4;
        else if ((word & 0xFFFF) == 0 && type == VM_TYPE_VARIABLE)
            op = VMF_DUP_V;
    } else if (instruction.handler == VM_PopNull && VM_Opcode(word) != VM_OP_BREAK) {
        const uint32_t type = VM_FirstType(word);
        if (type == VM_TYPE_INT || type == VM_TYPE_FLOAT || type == VM_TYPE_BOOL)
            op = VMF_POP4;
        else if (type == VM_TYPE_VARIABLE)
            op = VMF_POP_V;
    } else if (instruction.handler == VM_ConvIntToValue) {
        op = VMF_CONV_IV;
    } else if (instruction.handler == VM_Conv && VM_Mode(word) == 0 && pair == 0x25) {
        op = VMF_CONV_VI;
    } else if (instruction.handler == VM_Conv && VM_Mode(word) == 0 && pair == 0x50) {
        op = VMF_CONV_DV;
    } else if (instruction.handler == VM_Add || instruction.handler == VM_Sub || instruction.handler == VM_Mul) {
        op = ArithmeticOperation(word);
        if (op == VMF_HANDLER && (VM_Mode(word) == 0 || ScriptModeCombinesNumbers(word)) && NumberPairWithValue(pair)) {
            op = instruction.handler == VM_Add ? VMF_ADD_NUM : instruction.handler == VM_Sub ? VMF_SUB_NUM : VMF_MUL_NUM;
            instruction.argc = uint16_t(pair);
        }
    } else if (instruction.handler == VM_Set && VM_Mode(word) >= 1 && VM_Mode(word) <= 6 &&
               (pair == 0x22 || pair == 0x00)) {
        op = pair == 0x22 ? VMF_SET_II : VMF_SET_DD;
        instruction.operand = VM_Mode(word);
    } else if (instruction.handler == VM_Set && VM_Mode(word) >= 1 && VM_Mode(word) <= 6 &&
               NumberPairWithValue(pair)) {
        op = VMF_SET_NUM;
        instruction.operand = VM_Mode(word);
        instruction.argc = uint16_t(pair);
    } else if (instruction.handler == VM_Set && ScriptNumberComparison(VM_Mode(word)) && ScriptNumberPair(pair)) {
        op = VMF_SET_SCRIPT;
        instruction.operand = VM_Mode(word);
        instruction.argc = uint16_t(pair);
    } else if (instruction.handler == VM_PopLocal) {
        // A local scope named in the word, with or without an index on the stack.
        const uint32_t reference = VM_Load<uint32_t>(operand);
        const uint32_t form = reference & (VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD);
        instruction.operand = int64_t(reference & VM_REF_ID_MASK) - VARIABLE_ID_BASE;
        if (form == (VM_REF_NO_INDEX | VM_REF_SCOPE_IN_WORD))
            op = VMF_POP_LOCAL;
        else if (form == VM_REF_SCOPE_IN_WORD)
            op = VMF_POP_LOCAL_ELEM;
    } else if (instruction.handler == VM_CallScriptFast) {
        instruction.operand = VM_Load<int32_t>(operand) - VM_SCRIPT_BASE;
        instruction.argc = uint16_t(word & 0xFFFF);
        op = VMF_CALL_SCRIPT;
    } else if (instruction.handler == VM_Ret && VM_FirstType(word) == VM_TYPE_VARIABLE) {
        op = VMF_RET_V;
    } else if (instruction.handler == VM_Branch || instruction.handler == VM_BranchTrue ||
               instruction.handler == VM_BranchFalse) {
        // The verifier put every target on an instruction start or the end;
        // a word that is no real branch keeps its handler.
        const int32_t target = at + 4 * VM_BranchWords(word);
        if (target >= 0 && target <= size && (target & 3) == 0) {
            instruction.operand = indexOfWord[target >> 2];
            op = instruction.handler == VM_Branch ? VMF_B : instruction.handler == VM_BranchTrue ? VMF_BT : VMF_BF;
        }
    }
    instruction.op = op;
    return instruction;
}

// The second round over runs the first round made: a local read, then a
// run over the number it pushed. Loops over locals spend most of their
// instructions here (counters, sums, indexes), and each instruction the
// loop need not dispatch is a load and an indirect jump saved.
void FuseLocalRuns(std::vector<VMInstruction>& decoded)
{
    auto op = [&](size_t i) { return i < decoded.size() ? decoded[i].op : uint8_t(VMF_END); };
    for (size_t i = 0; i < decoded.size(); ++i) {
        const uint8_t next = op(i + 1);
        const uint8_t after = op(i + 2);
        if (op(i) == VMF_PUSH_LOCAL && (next == VMF_SET_VK_BF || next == VMF_SET_VK_BT))
            decoded[i].op = next == VMF_SET_VK_BF ? VMF_SET_LK_BF : VMF_SET_LK_BT;
        else if (op(i) == VMF_PUSH_LOCAL && (next == VMF_ADD_VK || next == VMF_SUB_VK) && op(i + 3) == VMF_POP_LOCAL)
            decoded[i].op = VMF_LOCAL_K_TO_LOCAL;
        else if (op(i) == VMF_PUSH_LOCAL && next == VMF_PUSH_LOCAL && (after == VMF_ADD_VV || after == VMF_SUB_VV))
            decoded[i].op = op(i + 3) == VMF_POP_LOCAL ? VMF_LOCALS_ADD_TO_LOCAL : VMF_LOCALS_ADD;
        else if (op(i) == VMF_PUSH_LOCAL && next == VMF_PUSH_LOCAL &&
                 (after == VMF_SET_SCRIPT_BF || after == VMF_SET_SCRIPT_BT) && decoded[i + 2].argc == 0x55)
            decoded[i].op = VMF_LOCALS_SET_SCRIPT_BRANCH;
        else if (op(i) == VMF_PUSH_LOCAL && next == VMF_PUSH_KD_V && (op(i + 3) == VMF_ADD_VV || op(i + 3) == VMF_SUB_VV) &&
                 op(i + 4) == VMF_POP_LOCAL)
            decoded[i].op = VMF_LOCAL_KD_TO_LOCAL;
        else if (op(i) == VMF_PUSH_LOCAL_I && after == VMF_PUSH_LOCAL_ELEM)
            decoded[i].op = VMF_PUSH_ELEM_AT_LOCAL;
        else if (op(i) == VMF_PUSH_LOCAL_I && after == VMF_POP_LOCAL_ELEM)
            decoded[i].op = VMF_POP_ELEM_AT_LOCAL;
    }
}

// The third round: an argument read as an int, then compared with a
// constant and branched on, or made a number value plus or minus one
// (a recursive function's test and its calls' arguments).
void FuseArgumentRuns(std::vector<VMInstruction>& decoded)
{
    auto op = [&](size_t i) { return i < decoded.size() ? decoded[i].op : uint8_t(VMF_END); };
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (op(i) != VMF_PUSH_ARG_I)
            continue;
        const uint8_t then = op(i + 2);
        if (then == VMF_SET_IK_BF || then == VMF_SET_IK_BT)
            decoded[i].op = VMF_ARG_K_BRANCH;
        else if (then == VMF_ADD_I_K_V || then == VMF_SUB_I_K_V)
            decoded[i].op = VMF_ARG_K_VALUE;
    }
}

// Turns common runs of decoded instructions into one operation of the run
// loop, in place of the run's first instruction. The others keep their
// operations, so a jump into the middle of a run still finds them; the
// fused operation reads their operands from them.
void FuseInstructions(std::vector<VMInstruction>& decoded)
{
    std::vector<uint8_t> ops(decoded.size());
    for (size_t i = 0; i < decoded.size(); ++i)
        ops[i] = decoded[i].op;
    auto at = [&](size_t i) { return i < ops.size() ? ops[i] : uint8_t(VMF_END); };
    for (size_t i = 0; i < decoded.size(); ++i) {
        const uint8_t next = at(i + 1);
        const uint8_t after = at(i + 2);
        const bool branchFollows = after == VMF_BF || after == VMF_BT;
        if (ops[i] == VMF_PUSH_ARG && next == VMF_CONV_VI)
            decoded[i].op = VMF_PUSH_ARG_I;
        else if (ops[i] == VMF_PUSH_ARG && next == VMF_RET_V)
            decoded[i].op = VMF_PUSH_ARG_RET;
        else if (ops[i] == VMF_ADD_VV && next == VMF_RET_V)
            decoded[i].op = VMF_ADD_VV_RET;
        else if (ops[i] == VMF_PUSH4 && next == VMF_ADD_II)
            decoded[i].op = after == VMF_CONV_IV ? VMF_ADD_I_K_V : VMF_ADD_I_K;
        else if (ops[i] == VMF_PUSH4 && next == VMF_SUB_II)
            decoded[i].op = after == VMF_CONV_IV ? VMF_SUB_I_K_V : VMF_SUB_I_K;
        else if (ops[i] == VMF_PUSH4 && next == VMF_SET_II && branchFollows) {
            decoded[i].op = after == VMF_BF ? VMF_SET_IK_BF : VMF_SET_IK_BT;
            decoded[i].argc = VM_IntJumpOutcomes(uint32_t(decoded[i + 1].operand), after == VMF_BF);
        } else if (ops[i] == VMF_SET_II && (next == VMF_BF || next == VMF_BT)) {
            decoded[i].op = next == VMF_BF ? VMF_SET_II_BF : VMF_SET_II_BT;
            decoded[i].argc = VM_IntJumpOutcomes(uint32_t(decoded[i].operand), next == VMF_BF);
        }
        else if (ops[i] == VMF_PUSH4 && next == VMF_CONV_IV)
            decoded[i].op = VMF_PUSH_K_V;
        else if (ops[i] == VMF_PUSH_LOCAL && next == VMF_CONV_VI)
            decoded[i].op = VMF_PUSH_LOCAL_I;
        else if (ops[i] == VMF_PUSH8 && next == VMF_CONV_DV)
            decoded[i].op = VMF_PUSH_KD_V;
        else if (ops[i] == VMF_SET_SCRIPT && (next == VMF_BF || next == VMF_BT))
            decoded[i].op = next == VMF_BF ? VMF_SET_SCRIPT_BF : VMF_SET_SCRIPT_BT;
        // The int the constant's instruction pushes is read as the int the
        // pair names, as the instruction itself reads it.
        else if (ops[i] == VMF_PUSH4 && (next == VMF_ADD_NUM || next == VMF_SUB_NUM) && decoded[i + 1].argc == 0x52)
            decoded[i].op = next == VMF_ADD_NUM ? VMF_ADD_VK : VMF_SUB_VK;
        else if (ops[i] == VMF_PUSH4 && next == VMF_SET_NUM && decoded[i + 1].argc == 0x52 && branchFollows)
            decoded[i].op = after == VMF_BF ? VMF_SET_VK_BF : VMF_SET_VK_BT;
    }
    FuseLocalRuns(decoded);
    FuseArgumentRuns(decoded);
}

// What the stack holds once ending instruction `word` (ret, exit, or 0 for
// the end of the code) or a call has taken its operands; false when the
// layout does not hold them.
bool LeftoverLayout(uint32_t word, std::string* items)
{
    if (word != 0 && VM_Slot(word) == (VM_OP_CALL & 0x1F)) {
        const size_t argc = word & 0xFFFF;
        if (items->size() < argc || items->find_first_not_of('v', items->size() - argc) != std::string::npos)
            return false;
        items->resize(items->size() - argc);
        return true;
    }
    if (word == 0 || VM_Slot(word) != (VM_OP_RET & 0x1F))
        return true;
    const uint32_t type = VM_FirstType(word);
    if (type == VM_TYPE_IMMEDIATE)
        return true;
    const std::string taken = type == VM_TYPE_VARIABLE ? std::string("v")
                              : type == VM_TYPE_STRING ? std::string("s")
                                                       : std::string(size_t(VM_StackSize(type) / 4), 'w');
    if (items->size() < taken.size() || items->compare(items->size() - taken.size(), taken.size(), taken) != 0)
        return false;
    items->resize(items->size() - taken.size());
    return true;
}

int32_t CountInstructions(const uint8_t* code, int32_t size)
{
    int32_t count = 0;
    for (int32_t at = 0; at + 4 <= size; at += VM_InstructionLength(VM_Load<uint32_t>(code + at)))
        ++count;
    return count;
}

}  // namespace

void VMBuffer::Prepare()
{
    if (instructions != nullptr)
        return;
    std::string error;
    VMStackLayouts layouts;
    if (!VM_VerifyCode(code, size, startOffset, &maxStack, &error, &layouts))
        return;
    const int32_t count = CountInstructions(code, size);
    indexOfWord = static_cast<int32_t*>(
        MemoryManager_Alloc(uint32_t(size / 4 + 1) * sizeof(int32_t), __FILE__, __LINE__, true));
    std::vector<VMInstruction> decoded;
    decoded.reserve(size_t(count) + 1);
    for (int32_t at = 0; at + 4 <= size;) {
        indexOfWord[at / 4] = int32_t(decoded.size());
        decoded.push_back(VMInstruction{});
        at += VM_InstructionLength(VM_Load<uint32_t>(code + at));
    }
    // The spare entry and the end of the code: a jump to the end lands on it.
    indexOfWord[size / 4] = count;
    for (int32_t position = 0, at = 0; position < count; ++position) {
        decoded[size_t(position)] = Decode(code, size, at, indexOfWord);
        at = decoded[size_t(position)].next;
    }
    VMInstruction end{};
    end.handler = VM_HandlerTable[0];
    end.offset = size;
    end.next = size;
    end.layout = -1;
    end.op = VMF_END;
    decoded.push_back(end);
    FuseInstructions(decoded);

    // The stacks the ending instructions leave, and those script calls
    // leave below their arguments (for a stopped frame), stored after the
    // instructions: a 16-bit count, then the items.
    const size_t instructionBytes = decoded.size() * sizeof(VMInstruction);
    std::string leftovers;
    for (VMInstruction& instruction : decoded) {
        // Every instruction keeps its stack: a script exception can leave
        // the function at any of them.
        const size_t slot = size_t(instruction.offset) / 4;
        if (!layouts.known[slot])
            continue;
        std::string items = layouts.items[slot];
        const uint32_t word = instruction.op == VMF_END ? 0 : VM_Load<uint32_t>(code + instruction.offset);
        // Plain words and string handles (those go with the frame's depth)
        // need nothing.
        if (!LeftoverLayout(word, &items) || items.size() > 0xFFFF ||
            items.find_first_not_of("ws") == std::string::npos)
            continue;
        instruction.layout = int32_t(instructionBytes + leftovers.size());
        leftovers.push_back(char(items.size() & 0xFF));
        leftovers.push_back(char(items.size() >> 8));
        leftovers += items;
    }
    // A return that leaves more of the function's on the stack to release
    // goes through the handler: the run loop's returns need not ask.
    for (size_t i = 0; i + 1 < decoded.size(); ++i) {
        const bool releases = decoded[i + 1].layout >= 0;
        if (decoded[i].op == VMF_RET_V && decoded[i].layout >= 0)
            decoded[i].op = VMF_HANDLER;
        else if (decoded[i].op == VMF_PUSH_ARG_RET && releases)
            decoded[i].op = VMF_PUSH_ARG;
        else if (decoded[i].op == VMF_ADD_VV_RET && releases)
            decoded[i].op = VMF_ADD_VV;
    }
    auto* block = static_cast<uint8_t*>(
        MemoryManager_Alloc(uint32_t(instructionBytes + leftovers.size()), __FILE__, __LINE__, false));
    std::memcpy(static_cast<void*>(block), decoded.data(), instructionBytes);
    if (!leftovers.empty())
        std::memcpy(block + instructionBytes, leftovers.data(), leftovers.size());
    instructions = reinterpret_cast<VMInstruction*>(block);
}

void Code_BuildByteCode(CCode* entry)
{
    if (entry->codeIndex < 0 || uint32_t(entry->codeIndex) >= CodeChunks.count || CodeChunks.offsets == nullptr)
        return;
    uint32_t record = Wad_U32At(CodeChunks.offsets + 4 * uint32_t(entry->codeIndex));
    const bool newLayout = GameHeader.bytecode15;
    if (!Wad_RangeInside(record, newLayout ? 20 : 8))
        return;
    const uint8_t* at = Wad_Image + record;
    const char* name = Wad_String(Wad_U32At(at));
    uint32_t length = Wad_U32At(at + 4);
    int64_t start = int64_t(record) + 8;
    auto* buffer = new VMBuffer();
    if (newLayout) {
        start = int64_t(record) + 12 + Wad_S32At(at + 12);
        buffer->localCount = at[8] | at[9] << 8;
        buffer->argWord = at[10] | at[11] << 8;
        entry->startOffset = int32_t(Wad_U32At(at + 16));
        buffer->startOffset = entry->startOffset;
    }
    if (start < 0 || !Wad_RangeInside(uint64_t(start), length)) {
        delete buffer;
        return;
    }
    buffer->code = Wad_Image + start;
    buffer->size = int32_t(length);
    entry->byteCode = buffer;
    const uint8_t* pairs = nullptr;
    uint32_t pairBytes = 0;
    if (DebugInfo_LineTable(uint32_t(entry->codeIndex), &pairs, &pairBytes)) {
        // The table stays inside the debug file, which lives as long as the
        // game: the holder never frees it.
        auto* table = new VMBuffer();
        table->code = const_cast<uint8_t*>(pairs);
        table->size = int32_t(pairBytes);
        entry->lineTable = table;
    }
    entry->text = name != nullptr ? name : "";
    entry->functionName = entry->text;
    entry->localsCount = buffer->localCount;
    entry->argumentCount = buffer->argWord & 0x1FFF;
    entry->codeFlags = buffer->argWord >> 13;
}
