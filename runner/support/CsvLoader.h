#pragma once
// The CSV loader behind `load_csv`: a file of comma-separated fields becomes
// a grid of strings, one row per line. A field may be quoted ("x,y"); inside
// it a doubled quote character stands for one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Loads the file (the save area first, then the game's read path) into a new
// grid and answers its index; -1 for a missing file, an empty first line or
// a grid that could not be made.
int CSV_Load(const char* name);

// Lines of `size` bytes of text: a CR, a LF or a CR LF pair ends one; a
// last line without an ending counts too. An empty text has none.
int CSV_CountLines(const char* text, size_t size);

// Splits the text in place (line ends become zero bytes) into a zeroed
// memory-manager array of `count` line pointers, which the caller frees.
// Blank lines are skipped, so fewer lines than `count` may be found; their
// number is stored in `outFound`. `text[size]` must be the terminating zero.
char** CSV_SplitLines(char* text, size_t size, int count, int* outFound);

// Fields of one line: 1 + the commas outside quoted fields; 0 for an empty
// or missing line.
int CSV_CountFields(const char* line);

// The fields of one line, quotes resolved; one empty field for an empty
// line, none for a missing one.
std::vector<std::string> CSV_SplitFields(const char* line);

// The grid a text becomes: as many columns as its first line has fields,
// one row per line that is not blank, each row's fields cut to the width
// (a shorter row leaves its last cells empty). No columns for a text
// without lines.
struct CsvRows {
    int width = 0;
    std::vector<std::vector<std::string>> cells;
};
// Splits the text in place; `text[size]` must be the terminating zero.
CsvRows CSV_ParseText(char* text, size_t size);

// The cell becomes a string value holding a copy of the text; nothing for a
// null text, a missing grid or a cell outside it.
void DsGrid_SetCellText(int grid, int column, int row, const char* text);
