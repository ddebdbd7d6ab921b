#pragma once
// Where the byte-code interpreter stands, as error reports name it, and the
// functions it has suspended on the way there, as the debugger lists them.

#include <cstddef>
#include <cstdint>
#include <vector>

class CCode;
class CInstance;
class VXObjectBase;
struct RValue;
struct VMFrame;

// The texts stay valid until the interpreter runs on.
struct VMFrameInfo {
    const char* codeName;    // the running code entry's name
    bool hasLineTable;       // false: only the code name is known
    int32_t line;            // source line number ("#line" honoured)
    const char* sourceName;  // source file name from "#line"; null: use codeName
    const char* lineText;    // the source line ("<unknown source line>" without debug text)
};

// Fills `out` with the frame of the byte code running now; false while no
// byte code runs.
bool VM_CurrentFrame(VMFrameInfo* out);

// A function suspended while the interpreter stands elsewhere, as the
// debugger lists it: a script that called another inside the same frame,
// or an outer frame's function that called out of byte code into the one
// running now. Everything is read in place: valid while the interpreter
// stays stopped.
struct VMSuspendedCall {
    const CCode* code = nullptr;
    int32_t position = 0;  // the byte offset where it goes on
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    const VXObjectBase* locals = nullptr;
    const uint8_t* args = nullptr;  // `argCount` 16-byte values, unaligned
    int32_t argCount = 0;
};

// The functions that called, inside `frame`, the one it runs now: the
// innermost caller first, at most `limit`, ending at a caller without code.
std::vector<VMSuspendedCall> VM_FrameCallers(const VMFrame* frame, size_t limit);
// An outer frame's running function, where it called out of byte code
// (`frame->child` is the frame it started).
VMSuspendedCall VM_OuterFrameCall(const VMFrame* frame);
// Argument `i` of a suspended call, a plain copy (no reference taken).
RValue VM_SuspendedArgument(const VMSuspendedCall& call, int32_t i);
