#pragma once
// Where the byte-code interpreter stands, as error reports name it.

#include <cstdint>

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
