#pragma once
// The table of named script constants.
//
// It holds the script language's built-in vocabulary (instance keywords,
// colours, key codes, event numbers, ...), the constants of extension
// packages and the constant names of the game's data file (which
// runner/data/ConstantNames.h defines). Compiled code has its constants
// built in; the table serves name lookups at run time (`asset_get_index`,
// key names of the input ini, extensions). It is built at start-up before
// the data file is read and emptied at shut-down.
//
// Names are not unique: every lookup searches from the newest entry back,
// so a later entry hides an earlier one of the same name. Main thread only.

#include <cstdint>

struct RValue;

// Appends a copy of the name and of the value (strings and arrays gain a
// reference).
void Code_Constant_Add(const char* name, const RValue* value);
void Code_Constant_AddReal(const char* name, double number);

// A letter or '_' first, then letters, digits or '_'; never empty; bytes
// of 0x80 and above are never valid.
bool Code_Constant_IsValidName(const char* text);

// The newest constant whose name equals `name` ignoring case; null when
// none.
RValue* Code_Constant_Find(const char* name);

// The newest constant named exactly (case-sensitive) `name`; null when
// none.
const RValue* Code_Constant_FindExact(const char* name);

// Fills the table with the built-in constants. Groups of the newer object
// model are added only when `newObjectModel` (the header's object-model
// flag) is set; `dll_cdecl` and `dll_stdcall` only without `steam` (the
// "-steam" option).
void Code_Constant_RegisterBuiltins(bool newObjectModel, bool steam);

// Frees every name, releases every value and empties the table.
void Code_Constant_Free();

// Entries in the table (hidden ones included); the name of the i-th, in
// insertion order, or null outside the table.
int32_t Code_Constant_Count();
const char* Code_Constant_NameAt(int32_t index);
// The value of the i-th constant, or null outside the table.
const RValue* Code_Constant_ValueAt(int32_t index);
