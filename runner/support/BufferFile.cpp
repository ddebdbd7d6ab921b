/*
 * Keeps an open file entirely in memory. Opening loads the file into the handle's grow buffer, and
 * every read, write, seek and end test then works only on that buffer's cursor and size. Closing
 * writes the whole buffer back when the handle was opened for writing, and then deletes the
 * handle. Open must come first and Close last; the handle must not be used after Close.
 */
#include "runner/support/BufferFile.h"

#include <cstring>

#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/support/LoadSave.h"

CBufferFile* BufferFile_Open(const char* path, const char* mode)
{
    if (mode == nullptr)
        mode = "";
    // Each letter is found by searching the whole mode string, so "rt" and "tr" mean the same
    // thing. The 'a' letter turns on both reading and writing.
    const bool text = std::strchr(mode, 't') != nullptr;
    const bool append = std::strchr(mode, 'a') != nullptr;
    const bool read = append || std::strchr(mode, 'r') != nullptr;
    const bool write = append || std::strchr(mode, 'w') != nullptr || std::strchr(mode, '+') != nullptr;
    char* loaded = nullptr;
    uint32_t size = 0;
    if (read && path != nullptr) {
        loaded = LoadSave_ReadFile(path, &size);
        if (loaded == nullptr)
            loaded = LoadSave_ReadSaveFile(path, &size);
    }
    // A write mode keeps going even when no file was found, and the handle then starts with an
    // empty buffer.
    if (loaded == nullptr && !write)
        return nullptr;
    auto* file = new CBufferFile();
    if (loaded != nullptr) {
        file->buffer.WriteBlock(loaded, 1, size);
        MemoryManager_Free(loaded);
        // The cursor goes back to 0 after the load so that the first read starts at the file's
        // first byte.
        file->buffer.cursor = 0;
        // The size > 2 test makes sure three bytes exist before the comparison. Only the cursor
        // skips the mark; the buffer still holds it, so it is written back on Close.
        if (text && size > 2 && std::memcmp(file->buffer.data, "\xEF\xBB\xBF", 3) == 0)
            file->buffer.cursor = 3;
    }
    if (write) {
        // In append mode the cursor is placed at the end, so the first write adds to the loaded
        // contents.
        if (append)
            file->buffer.cursor = file->buffer.size;
        file->writeBackName = path != nullptr ? path : "";
        file->writeBack = true;
    }
    file->textMode = text;
    return file;
}

bool BufferFile_Close(CBufferFile* file)
{
    if (file == nullptr)
        return true;
    bool written = true;
    if (file->writeBack && !file->writeBackName.empty()) {
        // An offset of 0 and a count of -1 write the buffer's whole used part.
        written = file->buffer.Save(file->writeBackName.c_str(), 0, -1);
        if (!written)
            MainConsole->Output("ERROR!!! :: Failed to write file: %s\n", file->writeBackName.c_str());
    }
    delete file;
    return written;
}

int32_t BufferFile_GetChar(CBufferFile* file)
{
    IBuffer& b = file->buffer;
    if (b.cursor >= b.size)
        return 0xFF;
    return b.data[b.cursor++];
}

int64_t BufferFile_Write(CBufferFile* file, const void* data, int64_t size)
{
    return file->buffer.WriteBlock(data, 1, size);
}

void BufferFile_WriteText(CBufferFile* file, const char* text)
{
    if (text == nullptr)
        return;
    const char* run = text;
    for (const char* c = text;; ++c) {
        // A LF that already follows a CR is not split out; it goes out with the rest of the run.
        // For example, "a\nb" is written as "a", CR LF, "b", while "a\r\nb" is written unchanged
        // in one piece.
        if (*c == '\0' || (*c == '\n' && (c == text || c[-1] != '\r'))) {
            BufferFile_Write(file, run, c - run);
            if (*c == '\0')
                return;
            BufferFile_Write(file, "\r\n", 2);
            run = c + 1;
        }
    }
}

int64_t BufferFile_Seek(CBufferFile* file, int64_t offset, int32_t origin)
{
    IBuffer& b = file->buffer;
    // Origin 1 is relative to the cursor and 2 to the size; any other value is absolute. A
    // negative result is raised to 0, and a position past the end is kept as it is.
    int64_t position = origin == 1 ? b.cursor + offset : origin == 2 ? b.size + offset : offset;
    b.cursor = position < 0 ? 0 : position;
    return b.cursor;
}

int64_t BufferFile_Tell(const CBufferFile* file) { return file->buffer.cursor; }
int64_t BufferFile_Size(const CBufferFile* file) { return file->buffer.size; }
bool BufferFile_Eof(const CBufferFile* file) { return file->buffer.cursor >= file->buffer.size; }

bool BufferFile_Eoln(const CBufferFile* file)
{
    const IBuffer& b = file->buffer;
    return b.cursor >= b.size || b.data[b.cursor] == '\r' || b.data[b.cursor] == '\n';
}
