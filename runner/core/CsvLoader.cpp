/*
 * Turns a CSV file into a new data-structure grid. CSV_Load reads the whole file and
 * CSV_CountLines sizes a pointer array. CSV_SplitLines then cuts the text in place into
 * zero-terminated lines, and CSV_CountFields takes the grid width from the first line.
 * CSV_FillGrid hands each line to FillRow, which splits it into fields and stores each one as a
 * string cell.
 */
#include "runner/core/CsvLoader.h"

#include <string>

#include "runner/core/EngineHooks.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"

namespace {

constexpr char kQuote = '"';

// A quote closes a quoted field only when a comma or the line's end comes right after it.
bool EndsQuotedField(const char* p) { return p[1] == ',' || p[1] == '\0'; }

// The text of one field as the grid cell gets it.
struct FieldBuilder {
    std::string text;
    bool atFieldStart = true;
    bool inQuotes = false;
    bool quoteHeld = false;  // a stray quote was dropped; the next one is written

    void Reset()
    {
        text.clear();
        atFieldStart = true;
        quoteHeld = false;
    }
    // Traced for the field "a""b": the first quote opens quoting, the second is held, the third
    // writes one quote, and the last, before the end, closes quoting, leaving a"b.
    void TakeQuote(const char* p)
    {
        if (atFieldStart && !inQuotes) {
            inQuotes = true;
        } else if (inQuotes && EndsQuotedField(p)) {
            inQuotes = false;
        } else if (quoteHeld) {
            text += kQuote;
            quoteHeld = false;
        } else {
            quoteHeld = true;
        }
        atFieldStart = false;
    }
};

void FillRow(int grid, int row, const char* line)
{
    FieldBuilder field;
    // A field is never longer than its line, so the text never grows past this reservation.
    field.text.reserve(std::char_traits<char>::length(line) + 1);
    int column = 0;
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == ',' && !field.inQuotes) {
            DsGrid_SetCellText(grid, column++, row, field.text.c_str());
            field.Reset();
        } else if (*p == kQuote) {
            field.TakeQuote(p);
        } else {
            field.text += *p;
            field.atFieldStart = false;
        }
    }
    // The last field has no comma after it, so every line gives at least one cell, and a line
    // ending in a comma gives an empty last cell.
    DsGrid_SetCellText(grid, column, row, field.text.c_str());
}

}  // namespace

// A "\r\n" pair or a run of "\r" counts as one break, each "\n" not after "\r" counts as one, and
// text not ending in "\r" adds one more, so "a\r\nb" gives 2. The count only sizes the array, and
// CSV_SplitLines never fills more slots than it.
int CSV_CountLines(const char* text, size_t size)
{
    if (text == nullptr) return 0;
    int lines = 0;
    bool afterCR = false;
    // A count that no int holds cannot be split into a grid anyway.
    for (size_t i = 0; i < size && lines < INT32_MAX - 1; ++i) {
        if (text[i] == '\r') {
            if (!afterCR) ++lines;
            afterCR = true;
        } else if (text[i] == '\n') {
            if (!afterCR) ++lines;
        } else {
            afterCR = false;
        }
    }
    if (size > 0 && !afterCR) ++lines;
    return lines;
}

char** CSV_SplitLines(char* text, size_t size, int count, int* outFound)
{
    *outFound = 0;
    // The byte size must fit the 32-bit size argument of MemoryManager_Alloc.
    if (text == nullptr || count <= 0 || static_cast<uint64_t>(count) * sizeof(char*) > UINT32_MAX)
        return nullptr;
    auto** lines = static_cast<char**>(
        MemoryManager_Alloc(static_cast<uint32_t>(count * sizeof(char*)), __FILE__, __LINE__, true));
    if (lines == nullptr) return nullptr;

    int finished = 0;
    bool atLineStart = true;
    bool afterCR = false;
    for (size_t i = 0; i < size && finished < count; ++i) {
        const char c = text[i];
        // True while inside a line's text. A break there ends the line; a break anywhere else
        // belongs to a blank line and adds no entry.
        const bool inContent = !atLineStart && !afterCR;
        if (c == '\r') {
            text[i] = '\0';
            if (inContent) ++finished;
            afterCR = true;
            atLineStart = false;
        } else if (c == '\n') {
            text[i] = '\0';
            if (inContent) ++finished;
            else afterCR = false;
            atLineStart = true;
        } else {
            // A line starts at its first character after a break, and the breaks become zeros. The
            // entries therefore point into `text`, which must outlive the array.
            if (!inContent) lines[finished] = text + i;
            atLineStart = false;
            afterCR = false;
        }
    }
    // Text that ends on a break gets a last, empty entry pointing at the zero that the file
    // readers append after the text.
    if ((atLineStart || afterCR) && finished < count) lines[finished] = text + size;

    int found = 0;
    while (found < count && lines[found] != nullptr) ++found;
    *outFound = found;
    return lines;
}

int CSV_CountFields(const char* line)
{
    if (line == nullptr || *line == '\0') return 0;
    int fields = 1;
    bool atFieldStart = true;
    bool inQuotes = false;
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == ',' && !inQuotes) {
            ++fields;
            atFieldStart = true;
            continue;
        }
        if (*p == kQuote) {
            if (atFieldStart && !inQuotes)
                inQuotes = true;
            else if (inQuotes && EndsQuotedField(p))
                inQuotes = false;
        }
        atFieldStart = false;
    }
    return fields;
}

bool CSV_FillGrid(int grid, char* const* lines, int count)
{
    if (grid < 0) return false;
    for (int row = 0; row < count && lines[row] != nullptr; ++row) FillRow(grid, row, lines[row]);
    return true;
}

void DsGrid_SetCellText(int grid, int column, int row, const char* text)
{
    if (text == nullptr) return;
    RValue cell;
    Value_InitString(&cell, text);
    EngineHooks.DsGrid_SetCell(grid, column, row, &cell);
    Value_Release(&cell);
}

int CSV_Load(const char* name)
{
    uint32_t size = 0;
    char* text = EngineHooks.LoadSave_ReadSaveFile(name, &size);
    if (text == nullptr) text = EngineHooks.LoadSave_ReadFile(name, &size);
    if (text == nullptr) return -1;

    int found = 0;
    char** lines = CSV_SplitLines(text, size, CSV_CountLines(text, size), &found);
    // Only the first line sets the width. A first entry that is empty gives width 0, so no grid is
    // made and the result is -1.
    const int width = found > 0 ? CSV_CountFields(lines[0]) : 0;
    int result = -1;
    if (width > 0) {
        // The grid has one row per line found: blank lines leave no empty
        // rows behind.
        const int grid = EngineHooks.DsGrid_Create(width, found);
        // CSV_FillGrid fails only for a negative index, which DsGrid_Create gives when no grid
        // could be made.
        if (CSV_FillGrid(grid, lines, found)) result = grid;
    }
    MemoryManager_Free(lines);
    MemoryManager_Free(text);
    return result;
}
