/*
 * Turns OpenGL error codes into non-fatal reports. Display_CheckGL, used by GL_CHECK, reads the
 * first error, drains the rest and hands it to Display_CheckResult. That function formats the text
 * with Display_FormatCheckResult and shows it through Show, which counts each report. The shared
 * flag g_deviceLost is set by a lost context and blocks further reports until
 * Display_ClearDeviceLost is called.
 */
#include "runner/graphics/gl/GLCheck.h"

#include "runner/core/Console.h"
#include "runner/platform/ErrorDialog.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>

namespace {

bool g_deviceLost = false;
int g_reports = 0;

// Returns a pointer at the last separator, so the separator itself is kept:
// "runner/graphics/gl/GLDevice.cpp" becomes "/GLDevice.cpp". A name without separators is returned
// whole.
const char* BaseName(const char* file)
{
    const char* cut = nullptr;
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\')
            cut = p;
    return cut ? cut : file;
}

void Show(const char* text)
{
    ++g_reports;
    Display_ShowMessage(text);
}

}  // namespace

void Display_ShowMessage(const char* text)
{
    // Falls back to the console both when no dialog may be shown and when SDL fails to show the
    // box (a nonzero return).
    if (ErrorDialog_CanShow() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text, nullptr) == 0)
        return;
    MainConsole->Output("%s\n", text);
}

void Display_FormatCheckResult(char* out, size_t size, uint32_t error, const char* call, int line,
                               const char* file)
{
    // With a zero size nothing is written, not even a terminator.
    if (size == 0)
        return;
    std::snprintf(out, size, "OpenGL function failed: error: 0x%x\n\nCall: %s at line %d in file %s",
                  static_cast<unsigned>(error), call ? call : "", line, BaseName(file ? file : ""));
}

void Display_CheckResult(uint32_t error, const char* call, const char* file, int line)
{
    if (error == GL_NO_ERROR || g_deviceLost)
        return;
    char text[1024];
    Display_FormatCheckResult(text, sizeof text, error, call, line, file);
    // The reason is appended after the text already formatted; snprintf with the remaining size
    // keeps it inside the 1024 bytes.
    if (error == GL_CONTEXT_LOST) {
        g_deviceLost = true;
        const size_t used = std::strlen(text);
        std::snprintf(text + used, sizeof text - used, "\nDevice lost - reason: 0x%x\n",
                      static_cast<unsigned>(error));
    }
    Show(text);
}

void Display_CheckGL(const char* call, const char* file, int line)
{
    const GLenum first = glGetError();
    if (first == GL_NO_ERROR)
        return;
    // GL queues one flag per kind of error; drain them so that the next
    // check reports only its own call.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    Display_CheckResult(first, call, file, line);
}

bool Display_IsDeviceLost() { return g_deviceLost; }
void Display_ClearDeviceLost() { g_deviceLost = false; }
int Display_CheckResultCount() { return g_reports; }
