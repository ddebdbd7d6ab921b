#pragma once
// The table of translated texts of the data file's "LANG" chunk: a list of
// entry ids and, per language, a name, a region and one text per id. Every
// text points into the data image (none are copied); an offset of 0 gives
// no text (null). Nothing in the runner reads the table beyond loading it.
// Main thread only.

#include <cstdint>

struct WadChunk;

// The chunk reader. A chunk without languages or without entries leaves an
// empty table and the no-languages marker -1. False, with the load error
// set, when the counts do not fit the payload or a text lies outside the
// image.
bool Language_Load(const WadChunk& chunk);
// Empties the table (marker -1).
void Language_Free();

// -1 while no table is loaded, 0 once one is.
int32_t Language_Marker();
int32_t Language_Count();
int32_t Language_EntryCount();
// Null outside the table.
const char* Language_EntryId(int32_t entry);
const char* Language_Name(int32_t language);
const char* Language_Region(int32_t language);
const char* Language_Text(int32_t language, int32_t entry);
