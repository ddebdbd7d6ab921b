#pragma once
// The interpreter's side of script exceptions: try records on the running
// function's call record, the search for a handler across frames and
// in-frame calls, and unwinding the stack to it.

#include <cstdint>

struct VMFrame;

// One entered try block: offsets in bytes of its function's code, -1 for
// none.
struct VMTryRecord {
    VMTryRecord* previous;
    int32_t catchOffset;
    int32_t finallyOffset;
};

// Pushes a try record on the running function of the running frame (does
// nothing outside byte code) / pops and frees its top one.
void VM_PushTryRecord(int32_t catchOffset, int32_t finallyOffset);
void VM_PopTryRecord();
// Frees every try record of the call record at `record`.
void VM_FreeTryRecords(uint8_t* record);

// The innermost function, from the running frame outwards and through
// in-frame calls, whose top try record has a catch or finally offset: its
// frame, its call record and the offset. False when there is none.
bool VM_FindExceptionHandler(VMFrame** frame, uint8_t** record, int32_t* target);

// After a handler of the running frame left an exception unwinding: drops
// the stack down to the handling function and continues at its handler
// with the exception pushed, or, when another frame handles it, ends this
// frame. Answers the new stack pointer.
uint8_t* VM_UnwindToHandler(VMFrame* frame, uint8_t* sp);

class VXObjectBase;

// The arguments object a function's locals object keeps in its slot 0, or
// null; and storing it there when a call builds one.
VXObjectBase* VM_LocalsArgumentsObject(VXObjectBase* locals);
void VM_KeepArgumentsObject(VXObjectBase* locals, VXObjectBase* argumentsObject);

// The depth in bytes of the running function's operand stack below the
// arguments of the built-in being called (set by every built-in call).
extern int32_t VM_BuiltinOperandDepth;
