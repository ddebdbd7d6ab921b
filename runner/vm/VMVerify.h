#pragma once
// The byte-code verifier: what the load checks before any byte code runs.
//
// Byte code is outside input. The verifier walks every path from an
// entry's start and proves that each instruction is whole and known, that
// its operands lie inside the buffer, that branches land on instruction
// starts, that string, variable and function numbers name something, and
// that the typed stack is used consistently: every pop finds what it
// takes (a whole value where a value is taken, plain words where words
// are), every path into an instruction brings the same stack, and no
// function underflows its own part of the stack. The handlers can then
// trust the stack's layout.

#include <cstdint>
#include <string>
#include <vector>

// Deepest operand stack a verified function may use, in bytes.
constexpr int32_t VM_VERIFY_MAX_STACK = 8192;

// What the stack holds where an instruction starts, bottom first: 'w' a
// plain word, 's' a string handle, 'v' a whole value, 'e' a
// with-environment. One entry per code
// word plus one for the end of the code; words no path reaches (and an end
// that paths reach with different stacks) have `known` false.
struct VMStackLayouts {
    std::vector<std::string> items{};
    std::vector<uint8_t> known{};
};

// Verifies `size` bytes of code entered at `start`. On success
// `*maxStack` is the deepest operand stack in bytes and `layouts`, when
// given, receives the stack at each instruction; on failure `error` says
// what and where.
bool VM_VerifyCode(const uint8_t* code, int32_t size, int32_t start, int32_t* maxStack, std::string* error,
                   VMStackLayouts* layouts = nullptr);

// Verifies every code record of the loaded data file (the runs without
// compiled code); the first failure ends the load as a damaged CODE chunk.
bool VM_VerifyCodeChunk();

// The bytes an operator instruction (arithmetic, bitwise) leaves after
// taking its two operands; 0 when its pair has no result place.
int32_t VM_OperatorResultBytes(uint32_t word);
