#pragma once
// Code entries and scripts in byte code run in the interpreter (runner/vm/),
// above core and above most of their callers (the event dispatch, rooms,
// script calls). Start-up gives the interpreter's two entries here once,
// and checks that it did.

class CCode;
class CInstance;
struct RValue;

struct ByteCodeRunner {
    // A code entry (event, timeline moment, creation code) to its end, timed
    // by the profiler; `result` may be null; `flag` as the interpreter's.
    void (*runCode)(CCode* code, CInstance* self, CInstance* other, RValue* result, int flag);
    // A script's entry with `argc` values of `args` as its arguments.
    void (*runScript)(CCode* code, CInstance* self, CInstance* other, RValue* result, int argc, RValue* args);
};

void ByteCode_SetRunner(const ByteCodeRunner& runner);
// True when both entries are set.
bool ByteCode_HasRunner();
// The entries in use (both null until start-up sets them).
const ByteCodeRunner& ByteCode_Runner();
