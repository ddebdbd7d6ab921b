#pragma once
// The call chain of compiled game code, kept on the machine stack.
//
// Every compiled function declares one frame at entry; the frame links itself
// in as the innermost and unlinks itself on every exit, early returns and
// errors included, so reports always see the chain of the code that is
// really running. Error reports walk the chain from `StackTraceFrame_Head`.

#include <cstdint>

struct StackTraceFrame;

// The innermost frame of the running code; null outside compiled code.
extern thread_local StackTraceFrame* StackTraceFrame_Head;

struct StackTraceFrame {
    StackTraceFrame* previous;
    const char* name;  // the compiled function's own name
    int32_t line;      // set before each statement; negative for built-ins

    explicit StackTraceFrame(const char* functionName, int32_t startLine = 0)
        : previous(StackTraceFrame_Head), name(functionName), line(startLine)
    {
        StackTraceFrame_Head = this;
    }
    ~StackTraceFrame() { StackTraceFrame_Head = previous; }

    StackTraceFrame(const StackTraceFrame&) = delete;
    StackTraceFrame& operator=(const StackTraceFrame&) = delete;
};
