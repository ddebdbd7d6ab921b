#pragma once
// The file group: text, binary and legacy file built-ins, then the file
// system, process and ini built-ins. Main thread only.

// The file group's registrar: empties the handle tables and registers the
// group's built-ins in order.
void File_RegisterFunctions();
// Closes every binary handle (writing back those opened for writing) and
// the legacy file; text handles left open are dropped unwritten (shut-down).
void File_CloseAll();
