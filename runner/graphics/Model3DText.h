#pragma once
// The 3-D model text (version 100): "100", the command count, then one line
// per command: its type and ten values. This is outside input (files and
// byte buffers scripts hand in): any text reads without harm, and nothing is
// allocated beyond the lines that are really there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int ModelCommand_Values = 10;

// A command: its type (0..15 name the commands a model replays) and ten
// 4-byte values, floats except where `ModelCommand_IsInteger` says.
struct ModelCommand {
    int32_t type = 0;
    union Value {
        float f;
        int32_t i;
    } values[ModelCommand_Values] = {};
};

// Whether value `slot` of a command of `type` is an integer (colour words,
// the closed flag and steps).
bool ModelCommand_IsInteger(int32_t type, int slot);
// Truncation toward zero, NaN as 0 and the int32 limits for values beyond
// them: integers taken from float slots never overflow the conversion.
int32_t ModelCommand_Truncate(float value);
// The value as a number, whichever kind it holds.
double ModelCommand_Number(const ModelCommand& command, int slot);

// Reads a text: false, and no commands, when the first line is not "100".
// A line missing values keeps the values of the line before (0 for the
// first); reading stops at the count or at the end of the text.
bool ModelText_Read(const char* text, size_t size, std::vector<ModelCommand>& out);

// The text of a file (" %10.4f" values) or of a byte buffer's lines
// ("%.4f" values): one line each, header lines included.
std::vector<std::string> ModelText_Lines(const std::vector<ModelCommand>& commands, bool forBuffer);
