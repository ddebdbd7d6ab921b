#pragma once
// Reports of failed OpenGL calls. A failed call is reported, not fatally,
// with the call's text, its line and its file; the program goes on. A lost
// context is reported once and silences every further report until the
// device is made again.

#include <cstddef>
#include <cstdint>

// Formats the report of a failed call into `out` (always terminated); the
// file name is cut to the part from its last '/' or '\\' on.
void Display_FormatCheckResult(char* out, size_t size, uint32_t error, const char* call, int line,
                               const char* file);

// Nothing for GL_NO_ERROR or while the device is lost. Otherwise the report
// is shown (a message box where one can be shown, else the console). A lost
// context sets the device-lost flag and adds the reason.
void Display_CheckResult(uint32_t error, const char* call, const char* file, int line);

// Shows a display message: a message box where one can be shown, else a
// line on the console.
void Display_ShowMessage(const char* text);

// Drains the GL error queue and reports the first error of `call`.
void Display_CheckGL(const char* call, const char* file, int line);

bool Display_IsDeviceLost();
void Display_ClearDeviceLost();

// Counts the reports shown (tests).
int Display_CheckResultCount();

// Runs one GL call and reports its failure with the call's text.
#define GL_CHECK(call)                                   \
    do {                                                 \
        call;                                            \
        Display_CheckGL(#call, __FILE__, __LINE__);      \
    } while (0)
