/*
 * Loads a comma-separated text file into a new grid. The file is read from the save area first and
 * then from the read area. CSV_CountLines sizes a table of line pointers, CSV_SplitLines cuts the
 * text in place with NULs and fills that table, CSV_CountFields on the first line fixes the grid
 * width, and CSV_SplitFields splits each line into cell strings. The line pointers point into the
 * file text, so the text has to stay alive until CSV_ParseText has copied the fields into strings.
 * Only after that does CSV_Load free the text.
 */
#include "runner/support/CsvLoader.h"

#include <string>

#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/support/DSGrid.h"
#include "runner/support/SupportAbsent.h"

namespace {

constexpr char kQuote = '"';

// A quote inside a quoted field closes the field only when a comma or the end of the line comes
// next.
bool EndsQuotedField(const char* p) { return p[1] == ',' || p[1] == '\0'; }

// The text of one field as the grid cell gets it.
struct FieldBuilder {
    std::string text;
    bool atFieldStart = true;
    bool inQuotes = false;
    // This flag turns a doubled quote into one quote. In "a""b", the first quote of the pair is
    // held back and the second is written, so the field becomes a"b.
    bool quoteHeld = false;  // a stray quote was dropped; the next one is written

    // inQuotes is not reset here because a comma only ends a field while inQuotes is already
    // false.
    void Reset()
    {
        text.clear();
        atFieldStart = true;
        quoteHeld = false;
    }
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

}  // namespace

// A comma inside quotes stays part of the text, and the quotes that open and close a field are
// dropped. There is always at least one field, so an empty line gives one empty string.
std::vector<std::string> CSV_SplitFields(const char* line)
{
    std::vector<std::string> fields;
    if (line == nullptr)
        return fields;
    FieldBuilder field;
    field.text.reserve(std::char_traits<char>::length(line) + 1);
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == ',' && !field.inQuotes) {
            fields.push_back(field.text);
            field.Reset();
        } else if (*p == kQuote) {
            field.TakeQuote(p);
        } else {
            field.text += *p;
            field.atFieldStart = false;
        }
    }
    fields.push_back(field.text);
    return fields;
}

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
    // The table's byte size must fit the allocator's 32-bit size.
    if (text == nullptr || count <= 0 || static_cast<uint64_t>(count) * sizeof(char*) > UINT32_MAX)
        return nullptr;
    // The table is allocated cleared, so entries that are never filled stay null; the count at the
    // end stops at the first null.
    auto** lines = static_cast<char**>(
        MemoryManager_Alloc(static_cast<uint32_t>(count * sizeof(char*)), __FILE__, __LINE__, true));
    if (lines == nullptr) return nullptr;

    int finished = 0;
    bool atLineStart = true;
    bool afterCR = false;
    for (size_t i = 0; i < size && finished < count; ++i) {
        const char c = text[i];
        // A line break found while not inside content finishes no line, so blank lines get no
        // entry.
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
            if (!inContent) lines[finished] = text + i;
            atLineStart = false;
            afterCR = false;
        }
    }
    // When the text ends in a line break and the table still has room, one more entry points at
    // text + size.
    if ((atLineStart || afterCR) && finished < count) lines[finished] = text + size;

    int found = 0;
    while (found < count && lines[found] != nullptr) ++found;
    *outFound = found;
    return lines;
}

int CSV_CountFields(const char* line)
{
    // Counts the commas that are outside quotes, plus one. A null or empty line counts 0.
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

CsvRows CSV_ParseText(char* text, size_t size)
{
    CsvRows rows;
    int found = 0;
    char** lines = CSV_SplitLines(text, size, CSV_CountLines(text, size), &found);
    // The width comes from the first line only.
    rows.width = found > 0 ? CSV_CountFields(lines[0]) : 0;
    if (rows.width > 0) {
        // One row per line found: blank lines leave no empty rows behind.
        rows.cells.reserve(static_cast<size_t>(found));
        for (int row = 0; row < found; ++row) {
            std::vector<std::string> fields = CSV_SplitFields(lines[row]);
            // Fields past the width are cut off. A shorter row leaves its remaining cells unset.
            if (fields.size() > static_cast<size_t>(rows.width))
                fields.resize(static_cast<size_t>(rows.width));
            rows.cells.push_back(std::move(fields));
        }
    }
    MemoryManager_Free(lines);
    return rows;
}

void DsGrid_SetCellText(int grid, int column, int row, const char* text)
{
    if (text == nullptr) return;
    RValue cell;
    Value_InitString(&cell, text);
    DsGrid_SetCell(grid, column, row, &cell);
    Value_Release(&cell);
}

int CSV_Load(const char* name)
{
    uint32_t size = 0;
    char* text = LoadSave_ReadSaveFile(name, &size);
    if (text == nullptr) text = LoadSave_ReadFile(name, &size);
    // -1 is returned when neither area has the file, when the first line has no fields, and when
    // the grid cannot be created.
    if (text == nullptr) return -1;

    const CsvRows rows = CSV_ParseText(text, size);
    MemoryManager_Free(text);
    if (rows.width <= 0) return -1;
    // The grid is as wide as the first line and has one row per non-blank line.
    const int grid = DsGrid_Create(rows.width, static_cast<int>(rows.cells.size()));
    if (grid < 0) return -1;
    for (size_t row = 0; row < rows.cells.size(); ++row) {
        for (size_t column = 0; column < rows.cells[row].size(); ++column)
            DsGrid_SetCellText(grid, static_cast<int>(column), static_cast<int>(row),
                               rows.cells[row][column].c_str());
    }
    return grid;
}
