#pragma once
// JSON, CSV and zip for scripts: maps and lists as JSON text and back, CSV
// files into grids, zip archives into the save area.
//
// Maps become JSON objects and lists JSON arrays by following the nesting
// marks of the values that hold them; decoding builds new maps and lists
// and marks the values that hold them, so destroying the outer structure
// destroys the inner ones. Plain JSON text is read and written directly
// (JsonScan.h, JsonEncode.h); json-c settles the rest. The conversions run
// under "DsMutex", so other threads may post maps meanwhile.

#include <cstdint>
#include <string>

#include "runner/support/DataStructures.h"

// The JSON text of map `mapId` in a new memory-manager block (`*text`,
// which the caller frees; its old block is freed first). False, with
// `*text` null, for an id that names no map or a tree that holds itself
// (reported) or nests too deep.
bool DsMap_ToJsonString(int32_t mapId, char** text);
// Parses JSON text: with a negative `mapId` a new map is made from it and
// its id answered; otherwise the existing map is filled and -1 answered.
// Unparsable text, or text that is not a JSON object, gives -1.
int32_t Json_ParseToMap(const char* text, int32_t mapId);

// json_encode, json_decode, zip_unzip and load_csv, in their registration
// order (they belong to the file group).
extern const DsBuiltinGroup JsonCsvZipBuiltins;
