#pragma once
// The table of named script constants.
//
// It holds the script language's built-in vocabulary (instance keywords,
// colours, key codes, event numbers, ...), the constants of extension
// packages and the constant names of the game's data file. Compiled code
// has its constants built in; the table serves name lookups at run time
// (`asset_get_index`, key names of the input ini, extensions). It is built
// at start-up before the data file is read and emptied at shut-down.
//
// Names are not unique: every lookup searches from the newest entry back,
// so a later entry hides an earlier one of the same name. Main thread only.

#include <cstdint>

struct RValue;

// The asset kinds `Asset_GetIndex` asks, in the order it asks them.
enum AssetLookupKind : int32_t {
    ASSET_LOOKUP_SPRITE,
    ASSET_LOOKUP_LEGACY_SOUND,
    ASSET_LOOKUP_OBJECT,
    ASSET_LOOKUP_AUDIO_SOUND,
    ASSET_LOOKUP_BACKGROUND,
    ASSET_LOOKUP_PATH,
    ASSET_LOOKUP_FONT,
    ASSET_LOOKUP_TIMELINE,
    ASSET_LOOKUP_SCRIPT,
    ASSET_LOOKUP_ROOM,
    ASSET_LOOKUP_SHADER,
    ASSET_LOOKUP_KIND_COUNT
};
// The index of the asset of that kind named exactly `name`, or -1: each
// kind's own table answers.
int32_t Asset_FindOfKind(AssetLookupKind kind, const char* name);

// Appends a copy of the name and of the value (strings and arrays gain a
// reference).
void Code_Constant_Add(const char* name, const RValue* value);
void Code_Constant_AddReal(const char* name, double number);

// A letter or '_' first, then letters, digits or '_'; never empty; bytes
// of 0x80 and above are never valid.
bool Code_Constant_IsValidName(const char* text);

// One constant definition of the data file or an extension: the text with
// its leading and trailing control characters and spaces removed is the
// name, defined with the value 0. An invalid name shows "Constant name %s
// is not valid." and answers false.
bool Code_Constant_Define(const char* text);

// Defines each of the data file's definition texts in order; the first
// failure answers false.
bool Code_Constant_Prepare(const char* const* definitions, int32_t count);

// The newest constant whose name equals `name` ignoring case; null when
// none.
RValue* Code_Constant_Find(const char* name);

// The back end of `asset_get_index`: `value` becomes the real -1, then the
// index of the first asset kind that knows the name, else a copy of the
// newest constant named exactly (case-sensitive) `name`. False, with -1
// left, when nothing knows the name.
bool Asset_GetIndex(const char* name, RValue* value);

// Fills the table with the built-in constants. Groups of the newer object
// model are added only when the header's object-model flag is already set;
// `dll_cdecl` and `dll_stdcall` only when "-steam" was not given.
void Code_Constant_RegisterBuiltins();

// Frees every name, releases every value and empties the table.
void Code_Constant_Free();

// Entries in the table (hidden ones included); the name of the i-th, in
// insertion order, or null outside the table.
int32_t Code_Constant_Count();
const char* Code_Constant_NameAt(int32_t index);
// The value of the i-th constant, or null outside the table.
const RValue* Code_Constant_ValueAt(int32_t index);
