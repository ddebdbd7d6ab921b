// The text, binary and legacy single-file built-ins and the file group's
// registrar. Handles are small integers (1 to 31) into two process-wide
// tables; a handle's file lives in memory from its open to its close, when
// a handle opened for writing is written back through the save sandbox.
// The legacy single file follows the same rules: its name goes through the
// sandbox too, so no script name reaches the disk unchecked.
#include "runner/support/FileBuiltins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/BuiltinResult.h"
#include "runner/core/BuiltinTable.h"
#include "runner/support/BuiltinArgs.h"
#include "runner/support/BufferFile.h"
#include "runner/support/FileSystemBuiltins.h"
#include "runner/support/IniBuiltins.h"
#include "runner/support/SaveSandbox.h"

namespace {

// Slot 0 is never handed out, so the 32 entries give handles 1 to 31, and a handle of 0 is always
// refused.
constexpr int kHandleSlots = 32;

// One binary handle: its open file and the resolved path. The path is kept so that a rewrite can
// reopen the same file.
struct BinarySlot {
    bool inUse = false;
    std::string path;
    // Normalised from the script's mode: 0 stays 0, 1 stays 1, and any other number becomes 2.
    int32_t mode = 0;  // 0 read, 1 write, 2 read and write
    CBufferFile* file = nullptr;
};

struct TextSlot {
    // The handle checks compare against this state, so a reading handle is refused by the write
    // built-ins and the reverse.
    int32_t state = 0;  // 0 free, 1 reading, 2 writing
    std::string path;
    CBufferFile* file = nullptr;
};

BinarySlot g_binary[kHandleSlots];
TextSlot g_text[kHandleSlots];

// The legacy single file.
struct LegacyFile {
    int32_t state = 0;  // 0 closed, 1 reading, 2 writing
    CBufferFile* file = nullptr;
    // This is set only when a read actually runs into the end, so file_eof stays 0 after the last
    // line is read until a further read meets the end.
    bool endSeen = false;  // a read ran into the end
};
LegacyFile g_legacy;


void SetText(RValue& result, const std::string& text) { Value_SetString(&result, text.c_str()); }

// The path a file that may already exist is read from: the save area's
// copy first, then the game's; empty when it is in neither.
std::string ExistingPath(const char* name)
{
    // The save area's copy wins, so once a game has written a file of this name, its own shipped
    // copy is no longer read.
    if (File_ExistsSavePath(name))
        return SaveSandbox_WritePath(name);
    if (File_ExistsReadPath(name))
        return SaveSandbox_ReadPath(name);
    return std::string();
}

// Scans from 1 and takes the first entry `used` reports free, so handles are reused lowest first.
// With all 31 taken, it shows the error and answers -1.
template <typename Slot, typename Used>
int32_t FreeSlot(Slot (&slots)[kHandleSlots], Used used)
{
    for (int32_t i = 1; i < kHandleSlots; ++i)
        if (!used(slots[i]))
            return i;
    Error_Show("Cannot open another file (maximum exceeded).", false);
    return -1;
}

bool BinaryUsed(const BinarySlot& slot) { return slot.inUse; }
bool TextUsed(const TextSlot& slot) { return slot.state != 0; }

BinarySlot* BinaryHandle(const RValue* args, const char* error)
{
    // The handle must lie in 1 to 31 and name an open entry. Anything else shows `error` and gives
    // null, and every caller returns on null.
    const int32_t handle = VXGI32(args, 0);
    if (handle < 1 || handle >= kHandleSlots || !g_binary[handle].inUse) {
        Error_Show(error, false);
        return nullptr;
    }
    return &g_binary[handle];
}

TextSlot* TextHandle(const RValue* args, int32_t state, const char* error)
{
    const int32_t handle = VXGI32(args, 0);
    // Unlike BinaryHandle, this also demands the exact state, so the read built-ins need 1 and the
    // write built-ins need 2.
    if (handle < 1 || handle >= kHandleSlots || g_text[handle].state != state) {
        Error_Show(error, false);
        return nullptr;
    }
    return &g_text[handle];
}

void CloseBinary(BinarySlot& slot)
{
    BufferFile_Close(slot.file);
    // Resetting to a default slot marks the entry free and drops the stored path.
    slot = BinarySlot();
}

// ---- binary files -----------------------------------------------------------

void F_FileBinOpen(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    // Set first, so every early return answers -1.
    Builtin_SetNumber(result, -1);
    const char* name = VXGS(a.values, 0);
    const int32_t mode = VXGI32(a.values, 1);
    const int32_t handle = FreeSlot(g_binary, BinaryUsed);
    if (handle < 0)
        return;
    std::string path = ExistingPath(name);
    // A name in neither area falls back to its save-area path, where a new file is made. An empty
    // path means the sandbox refused the name.
    if (path.empty())
        path = SaveSandbox_WritePath(name);
    CBufferFile* file = nullptr;
    if (!path.empty())
        file = BufferFile_Open(path.c_str(), mode == 0 ? "rb" : mode == 1 ? "wb" : "rw");
    if (file == nullptr) {
        MainConsole->Output("Error opening binary file %s\n", name != nullptr ? name : "");
        return;
    }
    BinarySlot& slot = g_binary[handle];
    slot.inUse = true;
    slot.path = path;
    slot.mode = mode == 0 ? 0 : mode == 1 ? 1 : 2;
    slot.file = file;
    Builtin_SetNumber(result, handle);
}

void F_FileBinRewrite(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    BinarySlot* slot = BinaryHandle(a.values, "Trying to rewrite unopened file.");
    if (slot == nullptr)
        return;
    // The slot keeps its handle and path. The file is reopened "wb+" at the same path, and mode 1
    // from here on refuses byte reads.
    BufferFile_Close(slot->file);
    slot->file = BufferFile_Open(slot->path.c_str(), "wb+");
    slot->mode = 1;
}

void F_FileBinClose(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (BinarySlot* slot = BinaryHandle(a.values, "Trying to close unopened file."))
        CloseBinary(*slot);
}

void F_FileBinPosition(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (BinarySlot* slot = BinaryHandle(a.values, "File is not opened."))
        Builtin_SetNumber(result, double(BufferFile_Tell(slot->file)));
}

void F_FileBinSize(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (BinarySlot* slot = BinaryHandle(a.values, "File is not opened."))
        Builtin_SetNumber(result, double(BufferFile_Size(slot->file)));
}

void F_FileBinSeek(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    if (BinarySlot* slot = BinaryHandle(a.values, "File is not opened."))
        BufferFile_Seek(slot->file, VXGI32(a.values, 1), 0);
}

void F_FileBinReadByte(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    BinarySlot* slot = BinaryHandle(a.values, "File is not opened.");
    if (slot == nullptr)
        return;
    // Set before the checks, so a refused read answers 0.
    Builtin_SetNumber(result, 0);
    // A write-only handle (mode 1) and a handle at its end both show the same error.
    if (slot->mode == 1 || BufferFile_Eof(slot->file)) {
        Error_Show("Error reading byte.", false);
        return;
    }
    Builtin_SetNumber(result, BufferFile_GetChar(slot->file));
}

void F_FileBinWriteByte(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    BinarySlot* slot = BinaryHandle(a.values, "File is not opened.");
    // A read-only handle ignores writes without any message.
    if (slot == nullptr || slot->mode == 0)
        return;
    // Only the low 8 bits are kept, so 257 writes byte 1 and -1 writes 255.
    const uint8_t byte = uint8_t(VXGI32(a.values, 1));
    BufferFile_Write(slot->file, &byte, 1);
}

// ---- text files -------------------------------------------------------------

int32_t OpenText(const std::string& path, const char* mode, int32_t state)
{
    // The slot is chosen before the open, but it is filled only on success. A failed open
    // therefore leaves it free.
    const int32_t handle = FreeSlot(g_text, TextUsed);
    if (handle < 0)
        return -1;
    // An empty path is treated as a failed open and logged the same way.
    CBufferFile* file = path.empty() ? nullptr : BufferFile_Open(path.c_str(), mode);
    if (file == nullptr) {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return -1;
    }
    g_text[handle].state = state;
    g_text[handle].path = path;
    g_text[handle].file = file;
    return handle;
}

void F_FileTextOpenRead(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Builtin_SetNumber(result, -1);
    const char* name = VXGS(a.values, 0);
    const std::string path = ExistingPath(name);
    // Empty means the name is in neither the save area nor the game's files.
    if (path.empty()) {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", name != nullptr ? name : "");
        return;
    }
    Builtin_SetNumber(result, OpenText(path, "rt", 1));
}

void F_FileTextOpenWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    // A refused name gives no handle: a game must not believe its text is
    // being kept.
    Builtin_SetNumber(result, OpenText(SaveSandbox_WritePath(VXGS(a.values, 0)), "wt", 2));
}

void F_FileTextOpenAppend(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Builtin_SetNumber(result, -1);
    const char* name = VXGS(a.values, 0);
    const std::string path = SaveSandbox_WritePath(name);
    if (path.empty()) {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", name != nullptr ? name : "");
        return;
    }
    CBufferFile* file = nullptr;
    // No save-area file can be opened yet, but the game ships one. Its text is loaded, and it is
    // given the save-area path as its write-back target. The cursor goes to the end, so new text
    // follows the old.
    if (!File_CanOpen(path) && File_ExistsReadPath(name)) {
        // The game's own copy is extended in the save area, never in place.
        file = BufferFile_Open(SaveSandbox_ReadPath(name).c_str(), "rt");
        if (file != nullptr) {
            file->writeBackName = path;
            file->writeBack = true;
            file->buffer.cursor = file->buffer.size;
        }
    }
    const int32_t handle = FreeSlot(g_text, TextUsed);
    if (handle < 0) {
        // The file is deleted rather than closed, so nothing is written back for a handle that was
        // never given.
        delete file;
        return;
    }
    if (file == nullptr)
        file = BufferFile_Open(path.c_str(), "at");
    if (file == nullptr) {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    g_text[handle].state = 2;
    g_text[handle].path = path;
    g_text[handle].file = file;
    Builtin_SetNumber(result, handle);
}

void F_FileTextOpenFromString(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Builtin_SetNumber(result, -1);
    // Only a string argument is accepted; any other kind answers -1.
    if (Value_Kind(&a.values[0]) != VALUE_STRING) {
        MainConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const int32_t handle = FreeSlot(g_text, TextUsed);
    if (handle < 0)
        return;
    auto* file = new CBufferFile();
    const char* text = Value_GetCString(&a.values[0]);
    if (text != nullptr)
        file->buffer.WriteBlock(text, 1, int64_t(std::strlen(text)));
    // Writing the text moved the cursor to its end. Resetting it makes reads start at the first
    // character.
    file->buffer.cursor = 0;
    file->textMode = true;
    g_text[handle].state = 1;
    // The name is only a label. The handle is opened for reading only, so the write built-ins
    // refuse it.
    g_text[handle].path = "FileFromString";
    g_text[handle].file = file;
    Builtin_SetNumber(result, handle);
}

void F_FileTextClose(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    const int32_t handle = VXGI32(a.values, 0);
    // Any open state is accepted here, while the other built-ins require a specific state.
    if (handle < 1 || handle >= kHandleSlots || g_text[handle].state == 0) {
        Error_Show("Trying to close text file that has not been opened.", false);
        return;
    }
    // Closing is what writes a writing handle's text back (see File_CloseAll).
    BufferFile_Close(g_text[handle].file);
    g_text[handle] = TextSlot();
}

const char* kNotReading = "File is not opened for reading.";
const char* kNotWriting = "File not opened for writing.";

bool AtLineEnd(const CBufferFile* file)
{
    const IBuffer& b = file->buffer;
    // This reads the byte at the cursor without a bound check, so callers test for end of file
    // first.
    return b.data[b.cursor] == '\r' || b.data[b.cursor] == '\n';
}

void F_FileTextReadString(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    TextSlot* slot = TextHandle(a.values, 1, kNotReading);
    if (slot == nullptr)
        return;
    IBuffer& b = slot->file->buffer;
    const int64_t start = b.cursor;
    // The scan stops before CR or LF and leaves it unread. On "ab\r\ncd" it answers "ab" with the
    // cursor on the CR, so a second call answers "" until a readln moves past the line end.
    while (!BufferFile_Eof(slot->file) && !AtLineEnd(slot->file))
        ++b.cursor;
    SetText(result, std::string(reinterpret_cast<const char*>(b.data) + start, size_t(b.cursor - start)));
}

void F_FileTextReadln(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    TextSlot* slot = TextHandle(a.values, 1, kNotReading);
    if (slot == nullptr)
        return;
    IBuffer& b = slot->file->buffer;
    const int64_t start = b.cursor;
    // Everything up to and including the LF is consumed and returned. On "ab\r\ncd" it answers
    // "ab\r\n" with the cursor on 'c'; a last line without an LF runs to the end.
    while (!BufferFile_Eof(slot->file))
        if (b.data[b.cursor++] == '\n')
            break;
    SetText(result, std::string(reinterpret_cast<const char*>(b.data) + start, size_t(b.cursor - start)));
}

// The longest number strtod accepts after white space (line ends
// included); 0 when there is none. The position moves past it.
double ReadReal(CBufferFile* file)
{
    IBuffer& b = file->buffer;
    // strchr also matches the set's closing NUL, so the `!= 0` test keeps a NUL byte from being
    // skipped as white space.
    while (!BufferFile_Eof(file) && std::strchr(" \t\r\n\v\f", b.data[b.cursor]) != nullptr && b.data[b.cursor] != 0)
        ++b.cursor;
    if (BufferFile_Eof(file))
        return 0;
    // At most 512 bytes are copied, which makes the number NUL-terminated for strtod without
    // reading past the buffer.
    const int64_t take = b.size - b.cursor < 512 ? b.size - b.cursor : 512;
    const std::string text(reinterpret_cast<const char*>(b.data) + b.cursor, size_t(take));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // `end` marks how far strtod got. When no number is found, `end` is the start, so the cursor
    // stays put and the answer is 0.
    b.cursor += end - text.c_str();
    return value;
}

void F_FileTextReadReal(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (TextSlot* slot = TextHandle(a.values, 1, kNotReading))
        Builtin_SetNumber(result, ReadReal(slot->file));
}

void F_FileTextEof(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (TextSlot* slot = TextHandle(a.values, 1, kNotReading))
        Builtin_SetNumber(result, BufferFile_Eof(slot->file) ? 1 : 0);
}

void F_FileTextEoln(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (TextSlot* slot = TextHandle(a.values, 1, kNotReading))
        Builtin_SetNumber(result, BufferFile_Eoln(slot->file) ? 1 : 0);
}

void F_FileTextWriteString(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    if (TextSlot* slot = TextHandle(a.values, 2, kNotWriting))
        BufferFile_WriteText(slot->file, VXGS(a.values, 1));
}

void F_FileTextWriteReal(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    if (TextSlot* slot = TextHandle(a.values, 2, kNotWriting)) {
        char text[64];
        // The trailing space separates numbers so that ReadReal can read them back. %g keeps six
        // significant digits: 3.5 becomes "3.5 " and 1234567 becomes "1.23457e+06 ".
        std::snprintf(text, sizeof text, "%g ", VXGR(a.values, 1));
        BufferFile_WriteText(slot->file, text);
    }
}

void F_FileTextWriteln(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (TextSlot* slot = TextHandle(a.values, 2, kNotWriting))
        BufferFile_Write(slot->file, "\r\n", 2);
}

// ---- the legacy single file -------------------------------------------------

void LegacyClose()
{
    // Every legacy open goes through this first, so only one legacy file is ever open and the end
    // mark is cleared.
    BufferFile_Close(g_legacy.file);
    g_legacy = LegacyFile();
}

void F_FileOpenRead(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    LegacyClose();
    const std::string path = ExistingPath(VXGS(a.values, 0));
    if (path.empty())
        return;
    g_legacy.file = BufferFile_Open(path.c_str(), "rt");
    // State 1 is set only when the open succeeded. A failure leaves the legacy file closed, and
    // later reads show the not-reading error.
    g_legacy.state = g_legacy.file != nullptr ? 1 : 0;
}

void OpenLegacyWrite(const RValue* args, const char* error, const char* mode)
{
    const char* name = VXGS(args, 0);
    // A missing name shows the error and leaves any open legacy file as it was. A name the sandbox
    // refuses closes it and opens nothing.
    if (name == nullptr) {
        Error_Show(error, false);
        return;
    }
    LegacyClose();
    const std::string path = SaveSandbox_WritePath(name);
    if (path.empty())
        return;
    g_legacy.file = BufferFile_Open(path.c_str(), mode);
    g_legacy.state = g_legacy.file != nullptr ? 2 : 0;
}

void F_FileOpenWrite(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    OpenLegacyWrite(a.values, "Error opening file for writing.", "wt");
}

void F_FileOpenAppend(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    OpenLegacyWrite(a.values, "Error opening file for appending.", "at");
}

void F_FileClose(RValue&, CInstance*, CInstance*, int, RValue*) { LegacyClose(); }

bool LegacyReading()
{
    if (g_legacy.state == 1)
        return true;
    Error_Show("File not opened for reading.", false);
    return false;
}

bool LegacyWriting()
{
    if (g_legacy.state == 2)
        return true;
    Error_Show(kNotWriting, false);
    return false;
}

// Up to 1,023 characters of a line; `keepEnd` keeps its LF, else the line
// end (CR, LF or CR LF) is consumed and dropped.
std::string LegacyLine(bool keepEnd)
{
    IBuffer& b = g_legacy.file->buffer;
    std::string line;
    for (;;) {
        if (BufferFile_Eof(g_legacy.file)) {
            g_legacy.endSeen = true;
            break;
        }
        // A line is cut at 1,023 characters. The rest stays unread and is returned by the next
        // call.
        if (line.size() >= 1023)
            break;
        const char c = char(b.data[b.cursor++]);
        if (!keepEnd && (c == '\r' || c == '\n')) {
            // A CR directly followed by LF counts as one line end. A lone CR or a lone LF ends the
            // line by itself, so "ab\r\ncd" answers "ab" with the cursor on 'c'.
            if (c == '\r' && !BufferFile_Eof(g_legacy.file) && b.data[b.cursor] == '\n')
                ++b.cursor;
            break;
        }
        // With `keepEnd`, a lone CR is kept as an ordinary character and the line goes on.
        // "ab\r\ncd" answers "ab\n".
        if (keepEnd && c == '\r' && !BufferFile_Eof(g_legacy.file) && b.data[b.cursor] == '\n')
            continue;  // a text-mode stream reads CR LF as LF
        line += c;
        if (c == '\n')
            break;
    }
    return line;
}

void F_FileReadString(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (LegacyReading())
        SetText(result, LegacyLine(false));
}

void F_FileReadln(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (LegacyReading())
        SetText(result, LegacyLine(true));
}

void F_FileReadReal(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    if (!LegacyReading())
        return;
    Builtin_SetNumber(result, ReadReal(g_legacy.file));
    // A number that runs to the last byte sets the end mark even though the read itself succeeded.
    if (BufferFile_Eof(g_legacy.file))
        g_legacy.endSeen = true;
}

void F_FileEof(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // This reports the end mark, not the cursor position. After reading "x\n" with a readln, it
    // still answers 0 until a further read meets the end.
    if (LegacyReading())
        Builtin_SetNumber(result, g_legacy.endSeen ? 1 : 0);
}

void F_FileWriteString(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (LegacyWriting())
        BufferFile_WriteText(g_legacy.file, VXGS(a.values, 0));
}

void F_FileWriteReal(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (!LegacyWriting())
        return;
    char text[64];
    // This gives a fixed width of 10 with 4 decimals and no separator: 3.5 becomes "    3.5000",
    // and a longer number widens the field.
    std::snprintf(text, sizeof text, "%10.4f", VXGR(a.values, 0));
    BufferFile_WriteText(g_legacy.file, text);
}

void F_FileWriteln(RValue&, CInstance*, CInstance*, int, RValue*)
{
    if (LegacyWriting())
        BufferFile_Write(g_legacy.file, "\r\n", 2);
}

// Each row gives the script name, the built-in and its argument count.
const BuiltinRegistration kFileBuiltins[] = {
    {"file_bin_open", F_FileBinOpen, 2},
    {"file_bin_rewrite", F_FileBinRewrite, 1},
    {"file_bin_close", F_FileBinClose, 1},
    {"file_bin_position", F_FileBinPosition, 1},
    {"file_bin_size", F_FileBinSize, 1},
    {"file_bin_seek", F_FileBinSeek, 2},
    {"file_bin_read_byte", F_FileBinReadByte, 1},
    {"file_bin_write_byte", F_FileBinWriteByte, 2},
    {"file_text_open_read", F_FileTextOpenRead, 1},
    {"file_text_open_write", F_FileTextOpenWrite, 1},
    {"file_text_open_append", F_FileTextOpenAppend, 1},
    {"file_text_open_from_string", F_FileTextOpenFromString, 1},
    {"file_text_close", F_FileTextClose, 1},
    {"file_text_read_string", F_FileTextReadString, 1},
    {"file_text_readln", F_FileTextReadln, 1},
    {"file_text_read_real", F_FileTextReadReal, 1},
    {"file_text_eof", F_FileTextEof, 1},
    {"file_text_eoln", F_FileTextEoln, 1},
    {"file_text_write_string", F_FileTextWriteString, 2},
    {"file_text_write_real", F_FileTextWriteReal, 2},
    {"file_text_writeln", F_FileTextWriteln, 1},
    {"file_open_read", F_FileOpenRead, 1},
    {"file_open_write", F_FileOpenWrite, 1},
    {"file_open_append", F_FileOpenAppend, 1},
    {"file_close", F_FileClose, 0},
    {"file_read_string", F_FileReadString, 0},
    {"file_readln", F_FileReadln, 0},
    {"file_read_real", F_FileReadReal, 0},
    {"file_eof", F_FileEof, 0},
    {"file_write_string", F_FileWriteString, 1},
    {"file_write_real", F_FileWriteReal, 1},
    {"file_writeln", F_FileWriteln, 0},
};

}  // namespace

void File_RegisterFunctions()
{
    // Emptying the tables first frees any handles left from an earlier registration.
    File_CloseAll();
    Function_RegisterRecords(kFileBuiltins);
    FileSystem_RegisterFunctions();
    Ini_RegisterFunctions();
    // The HTTP rows (http_get ... http_set_request_crossorigin), then
    // json_encode, json_decode, zip_unzip and load_csv, join here in that
    // order when those built-ins are part of the runner.
}

void File_CloseAll()
{
    // CloseBinary writes back a handle opened for writing.
    for (BinarySlot& slot : g_binary)
        if (slot.inUse)
            CloseBinary(slot);
    // Text handles are written only by their close; one left open at the end
    // is dropped.
    for (TextSlot& slot : g_text) {
        // Deleting rather than closing skips the write-back. Free slots hold a null file.
        delete slot.file;
        slot = TextSlot();
    }
    // The legacy file is closed through LegacyClose, like the binary handles.
    LegacyClose();
}
