/*
 * Checks a block of byte code before it runs by walking it with tags in place of values. A first
 * pass marks where each instruction starts and checks every branch target. Then every reachable
 * path is walked with a stack of tags: plain word, string handle, whole value and
 * with-environment. Run marks starts first, then drains a worklist from the entry. Reach records
 * the stack at each instruction and demands that paths meeting there agree, while Walk follows
 * fall-throughs and tracks the largest stack in bytes. VM_VerifyCode wraps one Verifier and can
 * export the stack found at each instruction, and VM_VerifyCodeChunk verifies each code record of
 * the loaded file.
 */
#include "runner/vm/VMVerify.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Script.h"
#include "runner/object/CodeChunks.h"
#include "runner/data/DataFile.h"
#include "runner/data/GameHeader.h"
#include "runner/data/WadImage.h"
#include "runner/net/ExtensionReader.h"
#include "runner/object/VariableNames.h"
#include "runner/vm/VMDebug.h"
#include "runner/vm/VMHandlers.h"

namespace {

// What a stack entry is, as far as memory safety goes: plain 4-byte words
// (numbers, string handles), whole 16-byte values, and with-environments.
// A string handle is a word of its own kind: only instructions that make
// handles make one, so no other word (an int, half of a double, a raw copy
// of a handle) is ever taken as a string.
enum Item : uint8_t { WORD = 'w', STRING = 's', VALUE = 'v', ENV = 'e' };
using Stack = std::vector<uint8_t>;

// Byte size of a tagged stack: WORD counts 4, VALUE 16 and any other tag 8, so a value above two
// words comes to 24 bytes.
int32_t Bytes(const Stack& stack)
{
    int32_t bytes = 0;
    for (uint8_t item : stack)
        bytes += item == WORD ? 4 : item == VALUE ? 16 : 8;
    return bytes;
}

// Each Verifier serves one Run: its tables are sized from the code length, and Export reads what
// Run leaves behind.
class Verifier {
public:
    Verifier(const uint8_t* code, int32_t size, std::string* error) : m_code(code), m_size(size), m_error(error) {}

    bool Run(int32_t start, int32_t* maxStack)
    {
        // The code must be whole 4-byte words, and a negative size fails as well.
        if (m_size < 0 || (m_size & 3) != 0)
            return Fail(0, "the code is %d bytes long, not whole words", m_size);
        if (!MarkStarts())
            return false;
        // The entry may equal the size, which is an empty run to the end; otherwise it must fall
        // on an instruction start.
        if (start != m_size && (start < 0 || start > m_size || !m_isStart[size_t(start) / 4]))
            return Fail(start, "the entry starts inside an instruction");
        // One slot per code word plus one for the end, indexed by byte offset / 4.
        m_states.assign(size_t(m_size) / 4 + 1, Stack{});
        m_seen.assign(size_t(m_size) / 4 + 1, 0);
        // The entry starts with an empty stack.
        if (!Reach(start, Stack{}))
            return false;
        // Walk can queue more branch targets through Reach; the loop ends when none are pending,
        // and the first failure ends the run with *m_error set.
        while (!m_work.empty()) {
            int32_t at = m_work.back();
            m_work.pop_back();
            if (!Walk(at))
                return false;
        }
        *maxStack = m_maxStack;
        // maxStack is written only when the whole run succeeds.
        return true;
    }

private:
    [[gnu::format(printf, 3, 4)]] bool Fail(int32_t at, const char* format, ...)
    {
        // The message is cut to 255 characters before the byte offset is appended; Fail always
        // answers false so callers can return it directly.
        char text[256];
        va_list arguments;
        va_start(arguments, format);
        vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        char where[64];
        snprintf(where, sizeof where, " (at byte %d)", at);
        *m_error = std::string(text) + where;
        return false;
    }

    // Every instruction must be whole, known and inside the buffer.
    bool MarkStarts()
    {
        // One byte per code word, set where an instruction begins; the extra entry stands for the
        // end.
        m_isStart.assign(size_t(m_size) / 4 + 1, 0);
        for (int32_t at = 0; at < m_size;) {
            const uint32_t word = VM_Load<uint32_t>(m_code + at);
            // Opcodes whose name reads "unknown" are refused, except the old popz opcode.
            if (std::string(VM_OpcodeName(VM_Opcode(word))) == "unknown" && VM_Opcode(word) != VM_OP_POPZ_OLD)
                return Fail(at, "unknown opcode 0x%02x", VM_Opcode(word));
            // A debugger string type may sit in the first type field, or in the second when the
            // word's top bit is clear.
            const bool debugString = VM_FirstType(word) == VM_TYPE_DEBUG_STRING ||
                                     (!(word & 0x80000000u) && VM_SecondType(word) == VM_TYPE_DEBUG_STRING);
            // Only the push of a debugger string, and only in a fragment the
            // debugger sent with its table.
            if (!VM_IsBranch(word) && debugString && (word != VM_PUSH_DEBUG_STRING || VM_DebugStrings == nullptr))
                return Fail(at, "a debugger string outside a debugger run");
            const int32_t length = VM_InstructionLength(word);
            // The length includes operand words; an instruction running past the end is refused
            // before it is marked.
            if (length > m_size - at)
                return Fail(at, "the instruction's operand runs past the end of the code");
            m_isStart[size_t(at) / 4] = 1;
            at += length;
        }
        // The end counts as a start, so a branch to just past the last instruction is allowed.
        m_isStart[size_t(m_size) / 4] = 1;
        // Branches no path reaches must land on instruction starts too: the
        // interpreter decodes every instruction, reached or not.
        for (int32_t at = 0; at < m_size;) {
            const uint32_t word = VM_Load<uint32_t>(m_code + at);
            if (Jumps(word)) {
                // Branch offsets count words from the branch itself, so -2 words at byte 40 lands
                // at byte 32.
                const int32_t target = at + 4 * VM_BranchWords(word);
                if (target < 0 || target > m_size || !m_isStart[size_t(target) / 4])
                    return Fail(at, "a branch lands inside an instruction or outside the code");
            }
            at += VM_InstructionLength(word);
        }
        return true;
    }

    // Instructions whose branch field is a target.
    static bool Jumps(uint32_t word)
    {
        // PUSHENV has a target as well, and POPENV has one unless its third byte is 0xF0.
        switch (VM_Opcode(word)) {
        case VM_OP_B:
        case VM_OP_BT:
        case VM_OP_BF:
        case VM_OP_PUSHENV: return true;
        case VM_OP_POPENV: return ((word >> 16) & 0xFF) != 0xF0;
        default: return false;
        }
    }

    bool Reach(int32_t at, const Stack& stack)
    {
        // A target must be aligned, inside the code or at its end, and on an instruction start.
        if (at < 0 || at > m_size || (at & 3) != 0 || !m_isStart[size_t(at) / 4])
            return Fail(at, "a branch lands inside an instruction or outside the code");
        if (at == m_size) {
            // The end is not an instruction: its stack goes to ReachEnd and nothing is queued.
            ReachEnd(stack);
            return true;
        }
        const size_t slot = size_t(at) / 4;
        if (m_seen[slot]) {
            // Paths that merge must bring the same tag stack, so one bringing [w] and another [v]
            // fails; a matching later arrival is not walked again.
            if (m_states[slot] != stack)
                return Fail(at, "paths arrive with different stacks");
            return true;
        }
        // The first arrival records its stack and queues the start for Walk.
        m_seen[slot] = 1;
        m_states[slot] = stack;
        m_work.push_back(at);
        return true;
    }

    // ---- stack effects ----

    // Plain words; a string handle may be read as one (its string stays
    // with the frame).
    bool PopWords(Stack& stack, int32_t bytes, int32_t at)
    {
        // Each entry covers 4 bytes, so a double takes two entries, and a STRING tag is accepted
        // as a word.
        for (; bytes > 0; bytes -= 4) {
            if (stack.empty() || (stack.back() != WORD && stack.back() != STRING))
                return Fail(at, "the instruction takes plain words the stack does not hold");
            stack.pop_back();
        }
        return true;
    }

    bool PopItem(Stack& stack, Item item, int32_t at)
    {
        // The top entry must carry exactly the given tag; otherwise the failure message is chosen
        // by that tag.
        if (stack.empty() || stack.back() != item)
            return Fail(at, item == VALUE    ? "the instruction takes a value the stack does not hold"
                            : item == STRING ? "the instruction takes a string the stack does not hold"
                                             : "popenv without a with-environment");
        stack.pop_back();
        return true;
    }

    // Pops what a value of type `type` takes on the stack.
    bool PopType(Stack& stack, uint32_t type, int32_t at)
    {
        // A variable takes one VALUE and a string one STRING; every other type takes plain words
        // to its stack size.
        if (type == VM_TYPE_VARIABLE)
            return PopItem(stack, VALUE, at);
        if (type == VM_TYPE_STRING)
            return PopItem(stack, STRING, at);
        return PopWords(stack, VM_StackSize(type), at);
    }

    void PushType(Stack& stack, uint32_t type)
    {
        // Mirrors PopType: one tag for a variable or a string, and plain words for the rest.
        if (type == VM_TYPE_VARIABLE || type == VM_TYPE_STRING) {
            stack.push_back(type == VM_TYPE_VARIABLE ? VALUE : STRING);
            return;
        }
        for (int32_t bytes = VM_StackSize(type); bytes > 0; bytes -= 4)
            stack.push_back(WORD);
    }

    void PushBytes(Stack& stack, int32_t bytes)
    {
        // Exactly 16 bytes make one VALUE; any other size becomes 4-byte words, so 12 bytes make
        // three words.
        if (bytes == 16)
            stack.push_back(VALUE);
        else
            for (; bytes > 0; bytes -= 4)
                stack.push_back(WORD);
    }

    bool CheckVariableId(int32_t at, uint32_t reference, int32_t scope, bool scopeKnown)
    {
        const int32_t id = int32_t(reference & VM_REF_ID_MASK);
        // Argument ids pack an index and a depth instead of a variable id, so they skip the range
        // check when the scope is known to be the argument scope.
        if (scopeKnown && scope == VM_SCOPE_ARGUMENT)
            return true;
        // Ids between the built-in limit and VARIABLE_ID_BASE name nothing; when the scope comes
        // from the stack it is unknown, so the id is always checked.
        if (id >= VARIABLE_BUILTIN_LIMIT && id < VARIABLE_ID_BASE)
            return Fail(at, "variable id %d names no variable", id);
        return true;
    }

    // The pops of a variable reference: index, scope, and the containers of
    // the scopes that read through stack values.
    bool PopReference(Stack& stack, uint32_t word, int32_t at)
    {
        // Mirrors DecodeReference: the index word is popped first, then the scope word.
        int32_t scope = VM_Field16(word);
        bool scopeKnown = true;
        if ((word & VM_OPERAND_FLAG) != 0) {
            const uint32_t reference = VM_Load<uint32_t>(m_code + at + 4);
            if ((reference & VM_REF_NO_INDEX) == 0 && !PopWords(stack, 4, at))
                return false;
            if ((reference & VM_REF_SCOPE_IN_WORD) == 0) {
                if (!PopWords(stack, 4, at))
                    return false;
                // A scope read from the stack is unknown here, so no containers are popped for it.
                scopeKnown = false;
            }
            if ((reference & VM_REF_SCOPE_PLUS_ID_BASE) != 0)
                scope += VARIABLE_ID_BASE;
            if (!CheckVariableId(at, reference, scope, scopeKnown))
                return false;
        }
        // Container scopes take a value as their container, and the key scope also takes a key
        // value beneath it.
        if (scopeKnown && (scope == VM_SCOPE_STACK_TOP || scope == VM_SCOPE_STACK_KEY)) {
            if (!PopItem(stack, VALUE, at))
                return false;
            if (scope == VM_SCOPE_STACK_KEY && !PopItem(stack, VALUE, at))
                return false;
        }
        return true;
    }

    bool CheckCall(int32_t at, uint32_t word)
    {
        // The function number is the operand word after the instruction.
        if (VM_FirstType(word) != VM_TYPE_INT)
            return Fail(at, "a call whose function operand is not an int");
        const int32_t index = VM_Load<int32_t>(m_code + at + 4);
        // Built-ins lie below VM_SCRIPT_BASE and must be below Function_Count, and
        // VM_SCRIPT_EXECUTE passes as it stands. Scripts up to VM_EXTENSION_BASE must be below the
        // script count, and extensions below EXTENSION_ID_LIMIT; any other number, negatives
        // included, fails.
        if (index >= 0 && index < VM_SCRIPT_BASE) {
            if (index >= Function_Count)
                return Fail(at, "call of built-in %d, beyond the %d built-ins", index, Function_Count);
            return true;
        }
        if (index == VM_SCRIPT_EXECUTE)
            return true;
        if (index >= VM_SCRIPT_BASE && index < VM_EXTENSION_BASE) {
            if (index - VM_SCRIPT_BASE >= Script_GetCount())
                return Fail(at, "call of script %d, beyond the %d scripts", index - VM_SCRIPT_BASE,
                            Script_GetCount());
            return true;
        }
        if (index >= VM_EXTENSION_BASE && index - VM_EXTENSION_BASE < EXTENSION_ID_LIMIT)
            return true;
        return Fail(at, "call of function number %d, which names no function", index);
    }

    bool Step(int32_t at, uint32_t word, Stack& stack, bool* falls)
    {
        const uint32_t opcode = VM_Opcode(word);
        const uint32_t first = VM_FirstType(word);
        const uint32_t second = VM_SecondType(word);
        // Computed for every instruction but used only by the branching cases.
        const int32_t target = at + 4 * VM_BranchWords(word);
        switch (opcode) {
        case VM_OP_PUSH:
            // A push of a variable pops the words its reference takes and pushes one value.
            if (first == VM_TYPE_VARIABLE) {
                if (!PopReference(stack, word, at))
                    return false;
                stack.push_back(VALUE);
                return true;
            }
            if (first == VM_TYPE_STRING) {
                const int32_t index = VM_Load<int32_t>(m_code + at + 4);
                // The constant must exist in the string table; PushType below then pushes it as a
                // STRING.
                if (VM_StringConstant(index) == nullptr)
                    return Fail(at, "string %d is not in the string table", index);
            }
            if (first == VM_TYPE_DEBUG_STRING) {
                const int32_t index = VM_Load<int32_t>(m_code + at + 4);
                if (VM_DebugString(index) == nullptr)
                    return Fail(at, "string %d is not in the debugger's string table", index);
                stack.push_back(STRING);
                return true;
            }
            // An immediate pushes a 4-byte int, which is one word.
            PushType(stack, first == VM_TYPE_IMMEDIATE ? VM_TYPE_INT : first);
            return true;
        case VM_OP_PUSHV:
            if (first == VM_TYPE_VARIABLE) {
                if (!PopReference(stack, word, at))
                    return false;
                stack.push_back(VALUE);
                return true;
            }
            if (first == VM_TYPE_IMMEDIATE) {
                stack.push_back(WORD);
                return true;
            }
            // A pushv of any constant type up to string is refused for lacking its operand; other
            // types push nothing.
            if (first <= VM_TYPE_STRING)
                return Fail(at, "pushv of a constant without its operand");
            return true;
        case VM_OP_PUSHL:
        case VM_OP_PUSHG:
        case VM_OP_PUSHB:
            if (first != VM_TYPE_VARIABLE)
                return Fail(at, "%s without a variable operand", VM_OpcodeName(opcode));
            // The scope is passed as unknown, so the id range is always checked; these
            // instructions take nothing from the stack.
            if (!CheckVariableId(at, VM_Load<uint32_t>(m_code + at + 4), 0, false))
                return false;
            stack.push_back(VALUE);
            return true;
        case VM_OP_PUSHI:
            stack.push_back(WORD);
            return true;
        case VM_OP_POP:
        case VM_OP_POPV:
            return StepPop(at, word, stack);
        case VM_OP_POPZ:
        case VM_OP_POPZ_OLD:
            // popz discards one entry of its first type.
            return PopType(stack, first, at);
        case VM_OP_BREAK:
            if ((word & 0xFFFF) == VM_BREAK_INDEX_CHECK) {
                // The index check needs a word on top but does not pop it.
                if (stack.empty() || stack.back() != WORD)
                    return Fail(at, "an index check without an index");
                return true;
            }
            if ((word & 0xFFFF) == VM_BREAK_BREAKPOINT)
                return Fail(at, "a breakpoint in stored code");
            return true;
        case VM_OP_CONV:
            if (!PopType(stack, first, at))
                return false;
            // Mode bit 0 yields a word and bit 1 a value; otherwise the result has the second
            // type.
            if ((VM_Mode(word) & 1) != 0)
                stack.push_back(WORD);
            else if ((VM_Mode(word) & 2) != 0)
                stack.push_back(VALUE);
            else
                PushType(stack, second);
            return true;
        case VM_OP_NEG:
        case VM_OP_NOT: {
            if (!PopType(stack, first, at))
                return false;
            const uint32_t mode = VM_Mode(word);
            // NOT in mode 1 gives a word; any other mode 1 or 2, or a string operand, gives a
            // value; otherwise the result keeps the operand's type.
            if (mode == 1 && opcode == VM_OP_NOT)
                stack.push_back(WORD);
            else if (mode == 1 || mode == 2 || first == VM_TYPE_STRING)
                stack.push_back(VALUE);
            else
                PushType(stack, first);
            return true;
        }
        case VM_OP_SET:
            // Both operands are popped, the first type from the top; the result is one word.
            if (!PopType(stack, first, at) || !PopType(stack, second, at))
                return false;
            stack.push_back(WORD);
            return true;
        case VM_OP_B:
            *falls = false;
            // An unconditional branch has no fall-through.
            return Reach(target, stack);
        case VM_OP_BT:
        case VM_OP_BF:
            // The condition word is popped; both the target and the next instruction see the stack
            // that remains.
            if (!PopWords(stack, 4, at))
                return false;
            return Reach(target, stack);
        case VM_OP_CALL: {
            if (!CheckCall(at, word))
                return false;
            // The low 16 bits count the arguments, each a whole value, and one value is returned.
            for (uint32_t i = 0; i < (word & 0xFFFF); ++i)
                if (!PopItem(stack, VALUE, at))
                    return false;
            stack.push_back(VALUE);
            return true;
        }
        case VM_OP_CALLV:
            if (first != VM_TYPE_VARIABLE)
                return Fail(at, "a call through a value of type %u", first);
            // Takes two values more than the argument count.
            for (uint32_t i = 0; i < (word & 0xFFFF) + 2; ++i)
                if (!PopItem(stack, VALUE, at))
                    return false;
            stack.push_back(VALUE);
            return true;
        case VM_OP_RET:
            *falls = false;
            // A return of an immediate pops nothing; otherwise it pops one entry of its type.
            return first == VM_TYPE_IMMEDIATE || PopType(stack, first, at);
        case VM_OP_EXIT:
            *falls = false;
            return true;
        case VM_OP_PUSHENV:
            // Bit 23 chooses whether the operand is a whole value or a word; the environment tag
            // is pushed before the target is reached, so the target sees it too.
            if ((word & 0x00800000u) != 0 ? !PopItem(stack, VALUE, at) : !PopWords(stack, 4, at))
                return false;
            stack.push_back(ENV);
            return Reach(target, stack);
        case VM_OP_POPENV:
            if (stack.empty() || stack.back() != ENV)
                return Fail(at, "popenv without a with-environment");
            // A POPENV with a target reaches it with the environment still on and pops it only for
            // the fall-through: from [e] the target sees [e] and the next instruction sees [].
            if (((word >> 16) & 0xFF) != 0xF0 && !Reach(target, stack))
                return false;
            stack.pop_back();
            return true;
        case VM_OP_DUP:
            return StepDup(at, word, stack);
        default:
            break;
        }
        // The operators that take two operands. Of their 4-byte results only
        // the join of two strings is a string.
        if (!PopType(stack, first, at) || !PopType(stack, second, at))
            return false;
        // The helper's byte count decides the result shape, through PushBytes.
        const int32_t result = VM_OperatorResultBytes(word);
        if (result == 4 && opcode == VM_OP_ADD && first == VM_TYPE_STRING && second == VM_TYPE_STRING)
            stack.push_back(STRING);
        else
            PushBytes(stack, result);
        return true;
    }

    bool StepPop(int32_t at, uint32_t word, Stack& stack)
    {
        const uint32_t form = VM_FirstType(word);
        const uint32_t value = VM_SecondType(word);
        // These are the value types a pop can move; delete and clear are handled apart below.
        const bool known = value == VM_TYPE_DOUBLE || value == VM_TYPE_INT || value == VM_TYPE_LONG ||
                           value == VM_TYPE_BOOL || value == VM_TYPE_VARIABLE || value == VM_TYPE_STRING;
        if (form == VM_TYPE_IMMEDIATE) {
            // Two entries of the value type trade places; their tags stay.
            const int32_t size = VM_StackSize(value);
            // A malformed one is reported when it runs, changing nothing.
            if (4 * int32_t(int8_t(word & 0xFF)) != size || size == 0)
                return true;
            // A variable swap covers two VALUE entries, and other types are counted in 4-byte
            // words: a double swaps two 8-byte entries, four words in all.
            const size_t items = value == VM_TYPE_VARIABLE ? 2 : size_t(size / 2);
            const uint8_t tag = value == VM_TYPE_VARIABLE ? VALUE : value == VM_TYPE_STRING ? STRING : WORD;
            if (stack.size() < items)
                return Fail(at, "a stack rearrangement below the stack");
            // Every covered entry must carry the one tag.
            for (size_t k = 0; k < items; ++k)
                if (stack[stack.size() - 1 - k] != tag)
                    return Fail(at, "a stack rearrangement across entries of another type");
            // The same signed word count that Rearrange adds to the stack pointer.
            const int32_t move = 4 * int32_t(int8_t((word >> 8) & 0xFF));
            if (move < 0) {
                // A negative move adds plain words of its size; 16 bytes becomes 4 plus 12, four
                // words and never a VALUE.
                PushBytes(stack, -move == 16 ? 4 : -move);
                if (-move == 16)
                    PushBytes(stack, 12);
                return true;
            }
            // A positive move pops whole entries; an entry larger than the bytes left would be
            // split, so a move of 8 with a VALUE on top fails.
            for (int32_t bytes = move; bytes > 0;) {
                if (stack.empty())
                    return Fail(at, "a stack rearrangement below the stack");
                bytes -= stack.back() == WORD || stack.back() == STRING ? 4 : stack.back() == VALUE ? 16 : 8;
                stack.pop_back();
                if (bytes < 0)
                    return Fail(at, "a stack rearrangement across a value");
            }
            return true;
        }
        if (form != VM_TYPE_INT && form != VM_TYPE_VARIABLE)
            return Fail(at, "a pop of form %u", form);
        // In the int form the value lies above the reference and is popped first.
        if (form == VM_TYPE_INT) {
            if (!known)
                return Fail(at, "a pop of a value of type %u", value);
            if (!PopType(stack, value, at))
                return false;
        }
        if (!PopReference(stack, word, at))
            return false;
        if (form == VM_TYPE_VARIABLE) {
            // A delete pushes its bool result; a clear pushes nothing.
            if (value == VM_TYPE_DELETE)
                stack.push_back(VALUE);
            if (value == VM_TYPE_DELETE || value == VM_TYPE_UNDEFINED)
                return true;
            if (!known)
                return Fail(at, "a pop of a value of type %u", value);
            // Otherwise the value beneath the reference is popped.
            return PopType(stack, value, at);
        }
        return true;
    }

    bool StepDup(int32_t at, uint32_t word, Stack& stack)
    {
        const uint32_t type = VM_FirstType(word);
        // Zero in bits 8–15 marks a plain duplicate; types past string are accepted with no
        // effect.
        if ((word & 0xFF00) == 0) {
            if (type > VM_TYPE_STRING)
                return true;
            // Copies the low byte plus one entries, so 1 with type int copies the top two words.
            const int32_t entries = int32_t(word & 0xFF) + 1;
            Stack copied;
            // Working on a copy leaves the stack untouched on failure, and copied is built
            // front-first so the duplicates keep their order.
            Stack rest = stack;
            for (int32_t i = 0; i < entries; ++i) {
                Stack entry;
                if (type == VM_TYPE_VARIABLE) {
                    if (!PopItem(rest, VALUE, at))
                        return false;
                    entry.push_back(VALUE);
                } else {
                    if (!PopType(rest, type, at))
                        return false;
                    PushType(entry, type);
                }
                copied.insert(copied.begin(), entry.begin(), entry.end());
            }
            stack.insert(stack.end(), copied.begin(), copied.end());
            return true;
        }
        // The other form only checks that the top entries, as many as bits 4–7 plus bits 0–3, are
        // values; the shape is unchanged, and non-variable types pass unchecked.
        if (type != VM_TYPE_VARIABLE)
            return true;
        const size_t count = ((word >> 4) & 0xF) + (word & 0xF);
        if (stack.size() < count)
            return Fail(at, "a rotation below the stack");
        for (size_t i = 0; i < count; ++i)
            if (stack[stack.size() - 1 - i] != VALUE)
                return Fail(at, "a rotation of entries that are not values");
        return true;
    }

    bool Walk(int32_t at)
    {
        // Starts from the stack that Reach recorded for this instruction.
        Stack stack = m_states[size_t(at) / 4];
        for (;;) {
            const uint32_t word = VM_Load<uint32_t>(m_code + at);
            bool falls = true;
            if (!Step(at, word, stack, &falls))
                return false;
            const int32_t bytes = Bytes(stack);
            // A stack beyond VM_VERIFY_MAX_STACK bytes fails, and m_maxStack keeps the largest
            // seen.
            if (bytes > VM_VERIFY_MAX_STACK)
                return Fail(at, "the operand stack grows beyond %d bytes", VM_VERIFY_MAX_STACK);
            if (bytes > m_maxStack)
                m_maxStack = bytes;
            if (!falls)
                return true;
            at += VM_InstructionLength(word);
            // Falling past the last instruction counts as reaching the end.
            if (at >= m_size) {
                ReachEnd(stack);
                return true;
            }
            const size_t slot = size_t(at) / 4;
            // A start already seen goes through Reach, which compares the stacks and ends this
            // walk.
            if (m_seen[slot])
                return Reach(at, stack);
            // Otherwise the stack is recorded and the walk continues here without queuing.
            m_seen[slot] = 1;
            m_states[slot] = stack;
        }
    }

    // Paths may reach the end with different stacks; the end's stack is
    // known only when they agree.
    void ReachEnd(const Stack& stack)
    {
        // m_endSeen moves from 0 to 1 on the first arrival, and to 2 once a different stack
        // arrives.
        if (m_endSeen == 0) {
            m_endSeen = 1;
            m_endStack = stack;
        } else if (m_endStack != stack) {
            m_endSeen = 2;
        }
    }

public:
    void Export(VMStackLayouts* layouts) const
    {
        // Each recorded stack is exported as its tag characters, so "wv" is a word under a value;
        // unseen slots, operand words among them, stay empty and unknown.
        const size_t slots = size_t(m_size) / 4;
        layouts->items.assign(slots + 1, std::string{});
        layouts->known.assign(slots + 1, 0);
        for (size_t slot = 0; slot < slots; ++slot) {
            if (!m_seen[slot])
                continue;
            layouts->items[slot].assign(m_states[slot].begin(), m_states[slot].end());
            layouts->known[slot] = 1;
        }
        // The end is known only when every path reaching it agreed.
        if (m_endSeen == 1) {
            layouts->items[slots].assign(m_endStack.begin(), m_endStack.end());
            layouts->known[slots] = 1;
        }
    }

private:
    const uint8_t* m_code;
    int32_t m_size;
    Stack m_endStack{};
    int m_endSeen = 0;  // 0 not reached, 1 one stack, 2 different stacks
    std::string* m_error;
    // One flag per code word, set at instruction starts, plus one for the end.
    std::vector<uint8_t> m_isStart{};
    // The tag stack recorded at each reached instruction start.
    std::vector<Stack> m_states{};
    // Marks the starts whose stack is already recorded.
    std::vector<uint8_t> m_seen{};
    // Starts queued by Reach and still waiting for Walk.
    std::vector<int32_t> m_work{};
    // The largest stack seen, in Bytes' counting.
    int32_t m_maxStack = 0;
};

}  // namespace

bool VM_VerifyCode(const uint8_t* code, int32_t size, int32_t start, int32_t* maxStack, std::string* error,
                   VMStackLayouts* layouts)
{
    Verifier verifier(code, size, error);
    // On failure *error holds the message and the layouts are left as they were.
    if (!verifier.Run(start, maxStack))
        return false;
    if (layouts != nullptr)
        verifier.Export(layouts);
    return true;
}

bool VM_VerifyCodeChunk()
{
    // New-layout records are 20 bytes long and old ones 8; only the first must lie inside the
    // file.
    const bool newLayout = GameHeader.bytecode15;
    for (uint32_t i = 0; i < CodeChunks.count; ++i) {
        const uint32_t record = Wad_U32At(CodeChunks.offsets + 4 * i);
        if (!Wad_RangeInside(record, newLayout ? 20 : 8))
            return Wad_Fail("CODE", "code record %u lies outside the file", i);
        const uint8_t* at = Wad_Image + record;
        // The code length sits at byte 4 of the record.
        const uint32_t length = Wad_U32At(at + 4);
        // In the new layout the code lies at a signed offset from byte 12 of the record, so record
        // 100 with offset 8 puts it at 120; in the old layout the code follows the 8-byte header.
        // int64 keeps the sum from wrapping.
        const int64_t start = newLayout ? int64_t(record) + 12 + Wad_S32At(at + 12) : int64_t(record) + 8;
        // The entry offset is read from byte 16 in the new layout and is 0 in the old.
        const int32_t entry = newLayout ? int32_t(Wad_U32At(at + 16)) : 0;
        if (start < 0 || length > INT32_MAX || !Wad_RangeInside(uint64_t(start), length))
            return Wad_Fail("CODE", "the byte code of code record %u lies outside the file", i);
        int32_t maxStack = 0;
        std::string error;
        // The failure names the record by the string at its word 0, or "?" when that names none.
        if (!VM_VerifyCode(Wad_Image + start, int32_t(length), entry, &maxStack, &error))
            return Wad_Fail("CODE", "code record %u (%s): %s", i, Wad_String(Wad_U32At(at)) != nullptr
                                                                    ? Wad_String(Wad_U32At(at)) : "?", error.c_str());
    }
    return true;
}
