/*
 * Reads and writes the version-100 model text. Reading splits the text into non-empty lines,
 * checks the header and takes a count. It then parses each command line over the values left by
 * the line before, storing integer slots truncated. Writing emits the header, the count and one
 * line per command, each value printed as a number whichever kind the slot holds.
 */
#include "runner/graphics/Model3DText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsSeparator(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// The next line, separators before it skipped; false at the end.
bool NextLine(const char* text, size_t size, size_t& at, std::string& line)
{
    // Newlines, carriage returns and NUL bytes all separate lines, and runs of them are skipped,
    // so blank lines never count as commands.
    while (at < size && IsSeparator(text[at]))
        ++at;
    if (at >= size)
        return false;
    const size_t start = at;
    while (at < size && !IsSeparator(text[at]))
        ++at;
    line.assign(text + start, at - start);
    return true;
}

// A decimal integer as the C library reads one, limited to int32.
bool ParseInteger(const char*& cursor, int32_t& out)
{
    char* end = nullptr;
    const long value = std::strtol(cursor, &end, 10);
    if (end == cursor)
        return false;
    cursor = end;
    // Clamps what strtol reads, so a type such as 3000000000 becomes INT32_MAX rather than
    // wrapping.
    out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    return true;
}

bool ParseFloat(const char*& cursor, float& out)
{
    char* end = nullptr;
    const float value = std::strtof(cursor, &end);
    if (end == cursor)
        return false;
    cursor = end;
    out = value;
    return true;
}

// One command line over the values of the line before: the type, then as
// many of the ten values as parse, in order.
void ParseCommand(const std::string& line, int32_t& type, float (&values)[ModelCommand_Values])
{
    const char* cursor = line.c_str();
    if (!ParseInteger(cursor, type))
        return;
    // Parsing stops at the first value that fails, so later slots keep the previous line's
    // numbers: after "2 1 2 3" a line "4 9" gives type 4 with values 9, 2, 3.
    for (float& value : values)
        if (!ParseFloat(cursor, value))
            return;
}

ModelCommand MakeCommand(int32_t type, const float (&values)[ModelCommand_Values])
{
    ModelCommand command;
    command.type = type;
    for (int slot = 0; slot < ModelCommand_Values; ++slot) {
        if (ModelCommand_IsInteger(type, slot))
            command.values[slot].i = ModelCommand_Truncate(values[slot]);
        else
            command.values[slot].f = values[slot];
    }
    return command;
}

std::string Format(const char* format, double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

int32_t ModelCommand_Truncate(float value)
{
    if (std::isnan(value))
        return 0;
    // 2147483648.0f is exactly 2^31; every float below it converts without overflow, because the
    // largest one under it is 2147483520.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    // The cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int32_t>(value);
}

bool ModelCommand_IsInteger(int32_t type, int slot)
{
    switch (type) {
    case 3: return slot == 3;
    case 5: return slot == 5;
    case 7: return slot == 6;
    case 9: return slot == 8;
    case 11:
    case 12: return slot == 8 || slot == 9;
    case 13: return slot == 8;
    default: return false;
    }
}

double ModelCommand_Number(const ModelCommand& command, int slot)
{
    return ModelCommand_IsInteger(command.type, slot) ? static_cast<double>(command.values[slot].i)
                                                      : static_cast<double>(command.values[slot].f);
}

bool ModelText_Read(const char* text, size_t size, std::vector<ModelCommand>& out)
{
    out.clear();
    size_t at = 0;
    std::string line;
    if (!NextLine(text, size, at, line) || line != "100")
        return false;
    if (!NextLine(text, size, at, line))
        return true;
    // A count that is not a number or is negative reads as 0, leaving no commands; a huge count
    // only bounds the loop, which also ends with the lines.
    const long count = std::strtol(line.c_str(), nullptr, 10);
    int32_t type = 0;
    float values[ModelCommand_Values] = {};
    for (long i = 0; i < count && NextLine(text, size, at, line); ++i) {
        ParseCommand(line, type, values);
        out.push_back(MakeCommand(type, values));
    }
    return true;
}

std::vector<std::string> ModelText_Lines(const std::vector<ModelCommand>& commands, bool forBuffer)
{
    std::vector<std::string> lines;
    lines.reserve(commands.size() + 2);
    lines.push_back("100\n");
    lines.push_back(std::to_string(commands.size()) + "\n");
    // Integer slots print through the same float format, so a colour word 255 appears as 255.0000.
    const char* valueFormat = forBuffer ? " %.4f" : " %10.4f";
    for (const ModelCommand& command : commands) {
        std::string line = std::to_string(command.type);
        for (int slot = 0; slot < ModelCommand_Values; ++slot)
            line += Format(valueFormat, ModelCommand_Number(command, slot));
        lines.push_back(line + "\n");
    }
    return lines;
}
