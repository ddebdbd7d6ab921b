#pragma once
// A text or binary file handle's contents: the whole file is loaded into a
// grow buffer when it is opened and, for a handle opened for writing,
// written back (through the save sandbox, old file kept whole until the new
// one is complete) when it is closed. Nothing touches the disk in between.

#include <cstdint>
#include <string>

#include "runner/support/IBuffer.h"

struct CBufferFile {
    Buffer_Standard buffer{0, BUFFER_KIND_GROW, 1};
    bool textMode = false;
    std::string writeBackName;  // empty when nothing is to be written
    bool writeBack = false;
};

// Opens a resolved path with mode letters looked up anywhere in `mode`:
// 't' text, 'r' read, 'w' write, 'a' append (read and write, position at the
// end), '+' write. Read modes load the file (read rule first, then the write
// rule); in text mode a leading UTF-8 byte-order mark is passed. Null only
// when nothing was loaded and no write letter was given.
CBufferFile* BufferFile_Open(const char* path, const char* mode);
// Writes a write handle's used part back and frees the handle; false when
// the write-back failed.
bool BufferFile_Close(CBufferFile* file);

// The byte at the position, advancing; 0xFF at the end (callers treat it as
// the end).
int32_t BufferFile_GetChar(CBufferFile* file);
int64_t BufferFile_Write(CBufferFile* file, const void* data, int64_t size);
// Writes the text with every LF that does not follow a CR as CR LF.
void BufferFile_WriteText(CBufferFile* file, const char* text);
int64_t BufferFile_Seek(CBufferFile* file, int64_t offset, int32_t origin);
int64_t BufferFile_Tell(const CBufferFile* file);
int64_t BufferFile_Size(const CBufferFile* file);
bool BufferFile_Eof(const CBufferFile* file);
bool BufferFile_Eoln(const CBufferFile* file);
