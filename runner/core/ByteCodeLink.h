#pragma once
// Code entries and scripts in byte code run in the interpreter (runner/vm/),
// above core and above most of their callers (the event dispatch, rooms,
// script calls, the script objects' functions and exceptions). Start-up
// gives the interpreter's entries here once, and checks that it did.

#include <cstdint>

class CCode;
class CInstance;
class VXObjectBase;
struct RValue;
struct VMFrame;

struct ByteCodeRunner {
    // A code entry (event, timeline moment, creation code) to its end, timed
    // by the profiler; `result` may be null; `flag` as the interpreter's.
    void (*runCode)(CCode* code, CInstance* self, CInstance* other, RValue* result, int flag);
    // A script's entry with `argc` values of `args` as its arguments.
    void (*runScript)(CCode* code, CInstance* self, CInstance* other, RValue* result, int argc, RValue* args);
    // Any byte-code entry on a frame of its own, with the locals object
    // (null: a fresh one) and the arguments object (may be null) of a
    // function object's call.
    void (*execute)(CCode* code, CInstance* self, CInstance* other, RValue* result, VXObjectBase* locals, int argc,
                    RValue* args, int flag, VXObjectBase* argumentsObject);
    // A new locals object of `count` unset slots.
    VXObjectBase* (*newLocals)(int32_t count);
    // The innermost function, from the running frame outwards, whose try
    // records catch a thrown value: its frame, call record and handler
    // offset; false when there is none.
    bool (*findHandler)(VMFrame** frame, uint8_t** record, int32_t* target);
    // Builds a code entry's byte code from its record in the data file, as
    // the entry is made (without compiled code).
    void (*build)(CCode* code);
};

void ByteCode_SetRunner(const ByteCodeRunner& runner);
// True when every entry is set.
bool ByteCode_HasRunner();
// The entries in use (all null until start-up sets them).
const ByteCodeRunner& ByteCode_Runner();
