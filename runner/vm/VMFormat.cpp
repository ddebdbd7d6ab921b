/*
 * Names byte-code opcodes and data-type codes for listings, from the opcode byte and the four-bit
 * type code; both answers are static texts, never null.
 */
#include "runner/vm/VMFormat.h"




const char* VM_OpcodeName(uint32_t opcode)
{
    // Only the low byte counts, so a whole instruction word shifted right by 24 or a bare opcode
    // give the same name; opcodes 0x99 and 0xD9 both list as "call".
    switch (opcode & 0xFF) {
    case 0x05: return "popv";
    case 0x07: return "conv";
    case 0x08: return "mul";
    case 0x09: return "div";
    case 0x0A: return "rem";
    case 0x0B: return "mod";
    case 0x0C: return "add";
    case 0x0D: return "sub";
    case 0x0E: return "and";
    case 0x0F: return "or";
    case 0x10: return "xor";
    case 0x11: return "neg";
    case 0x12: return "not";
    case 0x13: return "shl";
    case 0x14: return "shr";
    case 0x15: return "set";
    case 0x45: return "pop";
    case 0x80: return "pushv";
    case 0x84: return "push.i";
    case 0x86: return "dup";
    case 0x99: return "call";
    case 0x9C: return "ret";
    case 0x9D: return "exit";
    case 0x9E: return "popz";
    case 0xB6: return "b";
    case 0xB7: return "bt";
    case 0xB8: return "bf";
    case 0xBA: return "pushenv";
    case 0xBB: return "popenv";
    case 0xC0: return "push";
    case 0xC1: return "push.l";
    case 0xC2: return "push.g";
    case 0xC3: return "push.b";
    case 0xD9: return "call";
    case 0xFF: return "break";
    default: return "unknown";
    }
}

const char* VM_TypeSuffix(uint32_t type)
{
    // Codes 10 to 14 list with an empty suffix and code 15 with ".e".
    static const char* const kSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                              ".~", ".u", "",   "",   "",   "",   "",   ".e"};
    // Masking to four bits keeps the index inside the 16 entries for any input.
    return kSuffixes[type & 0xF];
}
