#pragma once
// The byte-code instruction word and its data types.
//
// Every instruction is one little-endian 32-bit word, possibly followed by
// an operand: bits 31-24 the opcode, 23-20 the second data type, 19-16 the
// first data type, 15-0 a field whose meaning depends on the opcode. Bit 30
// says an operand of the first type's size follows; bit 29 marks the
// branch form, whose bits 22-0 are a signed offset in words. The low five
// opcode bits pick the handler slot.

#include <cstdint>

// Data type codes (four bits).
enum : uint32_t {
    VM_TYPE_DOUBLE = 0,
    VM_TYPE_FLOAT = 1,
    VM_TYPE_INT = 2,
    VM_TYPE_LONG = 3,
    VM_TYPE_BOOL = 4,
    VM_TYPE_VARIABLE = 5,
    VM_TYPE_STRING = 6,
    VM_TYPE_DEBUG_STRING = 7,
    VM_TYPE_DELETE = 8,
    VM_TYPE_UNDEFINED = 9,
    VM_TYPE_IMMEDIATE = 15,
};

// Opcodes with a meaning.
enum : uint32_t {
    VM_OP_POPV = 0x05,
    VM_OP_CONV = 0x07,
    VM_OP_MUL = 0x08,
    VM_OP_DIV = 0x09,
    VM_OP_REM = 0x0A,
    VM_OP_MOD = 0x0B,
    VM_OP_ADD = 0x0C,
    VM_OP_SUB = 0x0D,
    VM_OP_AND = 0x0E,
    VM_OP_OR = 0x0F,
    VM_OP_XOR = 0x10,
    VM_OP_NEG = 0x11,
    VM_OP_NOT = 0x12,
    VM_OP_SHL = 0x13,
    VM_OP_SHR = 0x14,
    VM_OP_SET = 0x15,
    VM_OP_POP = 0x45,
    VM_OP_PUSHV = 0x80,
    VM_OP_PUSHI = 0x84,
    VM_OP_DUP = 0x86,
    VM_OP_CALLV = 0x99,
    VM_OP_RET = 0x9C,
    VM_OP_EXIT = 0x9D,
    VM_OP_POPZ = 0x9E,
    VM_OP_POPZ_OLD = 0x9F,
    VM_OP_B = 0xB6,
    VM_OP_BT = 0xB7,
    VM_OP_BF = 0xB8,
    VM_OP_PUSHENV = 0xBA,
    VM_OP_POPENV = 0xBB,
    VM_OP_PUSH = 0xC0,
    VM_OP_PUSHL = 0xC1,
    VM_OP_PUSHG = 0xC2,
    VM_OP_PUSHB = 0xC3,
    VM_OP_CALL = 0xD9,
    VM_OP_BREAK = 0xFF,
};

constexpr uint32_t VM_OPERAND_FLAG = 0x40000000;  // bit 30
constexpr uint32_t VM_BRANCH_FLAG = 0x20;         // in the opcode byte

// Bits of a variable reference word.
constexpr uint32_t VM_REF_ID_MASK = 0x0FFFFFFF;
constexpr uint32_t VM_REF_CLEAR_CONFIGURABLE = 1u << 28;
constexpr uint32_t VM_REF_SCOPE_IN_WORD = 1u << 29;
constexpr uint32_t VM_REF_SCOPE_PLUS_ID_BASE = 1u << 30;
constexpr uint32_t VM_REF_NO_INDEX = 1u << 31;

// Sub-operations of "break".
constexpr uint32_t VM_BREAK_BREAKPOINT = 0;
constexpr uint32_t VM_BREAK_INDEX_CHECK = 0xFFFF;
constexpr uint32_t VM_BREAKPOINT_WORD = 0xFFFF0000u;
// "push.ds": pushes entry (operand) of the debugger's string table.
constexpr uint32_t VM_PUSH_DEBUG_STRING = 0xC0070000u;

// Scopes of variable references.
enum : int32_t {
    VM_SCOPE_SELF = -1,
    VM_SCOPE_OTHER = -2,
    VM_SCOPE_ALL = -3,
    VM_SCOPE_NOONE = -4,
    VM_SCOPE_GLOBAL = -5,
    VM_SCOPE_BUILTIN = -6,
    VM_SCOPE_LOCAL = -7,
    VM_SCOPE_LOCAL_OR_SELF = -8,
    VM_SCOPE_STACK_TOP = -9,
    VM_SCOPE_STACK_KEY = -10,
    VM_SCOPE_CHAIN = -11,
    VM_SCOPE_ENCLOSING = -12,
    VM_SCOPE_ARGUMENT = -13,
    VM_SCOPE_UNSET = -14,
};

// Function numbers of "call".
constexpr int32_t VM_SCRIPT_BASE = 100000;
constexpr int32_t VM_SCRIPT_EXECUTE = 499999;
constexpr int32_t VM_EXTENSION_BASE = 500000;

inline uint32_t VM_Opcode(uint32_t word) { return word >> 24; }
inline uint32_t VM_Slot(uint32_t word) { return (word >> 24) & 0x1F; }
inline uint32_t VM_FirstType(uint32_t word) { return (word >> 16) & 0xF; }
inline uint32_t VM_SecondType(uint32_t word) { return (word >> 20) & 0xF; }
inline uint32_t VM_Mode(uint32_t word) { return (word >> 8) & 0xF; }
inline int32_t VM_Field16(uint32_t word) { return int16_t(word & 0xFFFF); }
inline bool VM_IsBranch(uint32_t word) { return ((word >> 24) & VM_BRANCH_FLAG) != 0; }
// Bits 22-0 sign-extended: the branch distance in words.
inline int32_t VM_BranchWords(uint32_t word) { return int32_t(word << 9) >> 9; }

// Operand bytes after the word when bit 30 is set (codes 0-6; 0 otherwise).
inline int32_t VM_TypeSize(uint32_t type)
{
    constexpr int32_t kSizes[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 0xF];
}
// Bytes a value of the type takes on the interpreter's stack.
inline int32_t VM_StackSize(uint32_t type)
{
    constexpr int32_t kSizes[16] = {8, 4, 4, 8, 4, 16, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 0xF];
}
// The operand size the run loops step by: `VM_TypeSize`, and 4 for code 7.
// Inline: the run loop asks it for every instruction.
inline int32_t VM_OperandSize(uint32_t type)
{
    constexpr int32_t kSizes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 0xF];
}
// The whole instruction's length in bytes as the run loops step.
inline int32_t VM_InstructionLength(uint32_t word)
{
    return 4 + ((word & VM_OPERAND_FLAG) != 0 ? VM_OperandSize(VM_FirstType(word)) : 0);
}

// The listing's mnemonic ("unknown" for opcodes without one) and type
// suffix ("" for codes without one).
const char* VM_OpcodeName(uint32_t opcode);
const char* VM_TypeSuffix(uint32_t type);
