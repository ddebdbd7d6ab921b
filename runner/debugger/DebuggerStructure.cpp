/*
 * Builds two debugger replies: the game-structure reply and the debug-information reply.
 * Debug_WriteGameStructure writes a version header and then the sections in a fixed order, each
 * after a four-character tag and each written by one helper in the anonymous namespace. A count
 * that is only known after its entries are written goes out as a Placeholder and is patched
 * afterwards. Code is referred to by its index, its Debug_CodeHandle and its name. WriteNames also
 * resets the record that Debug_MarkGlobalNameSent checks, so a global name is marked only once per
 * structure reply.
 */
#include "runner/debugger/DebuggerStructure.h"

#include <cstring>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Code.h"
#include "runner/core/Console.h"
#include "runner/core/Script.h"
#include "runner/object/CodeChunks.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/data/GameHeader.h"
#include "runner/object/TimeLine.h"
#include "runner/data/WadImage.h"
#include "runner/debugger/DebuggerHandles.h"
#include "runner/debugger/DebuggerWire.h"
#include "runner/object/EventTable.h"
#include "runner/object/Object.h"
#include "runner/object/VariableBuiltIn.h"
#include "runner/object/VariableNames.h"
#include "runner/room/Room.h"
#include "runner/room/RoomRecord.h"
#include "runner/room/RoomTable.h"

namespace {

constexpr uint32_t kProtocolVersion = 9;
// Every object gets exactly 15 event-type groups (types 0 to 14), and each group has its own
// count, even when that count is zero.
constexpr int32_t kEventTypes = 15;
constexpr int32_t kLocalIdBase = 200000;  // ids of code locals: 200000 + slot

// One byte per global variable index, set to 1 once that global's name has gone out;
// Debug_MarkGlobalNameSent grows it on demand.
std::vector<uint8_t> g_sentNames;
// Stays false until WriteNames first runs; until then Debug_MarkGlobalNameSent answers true for
// every index and records nothing.
bool g_sentNamesMade = false;

// Packs the four characters with the first one as the high byte. Because U32 writes the low byte
// first, "CODE" reaches the wire as the bytes E, D, O, C. The array size 5 takes the literal's
// terminating zero, which is ignored.
constexpr uint32_t Tag(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
           uint32_t(uint8_t(name[3]));
}

// Uses the code's text when it is non-empty and otherwise its functionName; a null result is sent
// by DebugWriter::String as "<null>".
const char* CodeName(const CCode* code)
{
    if (code->text != nullptr && code->text[0] != 0)
        return code->text;
    return code->functionName;
}

// Makes two passes over the code list. The first counts the entries with a nonnegative codeIndex,
// so the count can be written before the entries; the second writes those same entries.
void WriteCode(DebugWriter& out)
{
    uint32_t count = 0;
    for (const CCode* code = Code_ListHead; code != nullptr; code = code->next)
        if (code->codeIndex >= 0)
            ++count;
    out.U32(count);
    for (const CCode* code = Code_ListHead; code != nullptr; code = code->next) {
        if (code->codeIndex < 0)
            continue;
        out.U32(uint32_t(code->codeIndex));
        out.String(CodeName(code));
        const VMBuffer* buffer = code->byteCode;
        // Byte code is sent only for an entry that starts at offset 0 of a non-empty buffer.
        // Otherwise a lone zero length is written, which reads the same as an empty ByteBlock
        // because zero needs no padding.
        if (buffer != nullptr && buffer->code != nullptr && buffer->size > 0 && code->startOffset == 0)
            out.ByteBlock(buffer->code, uint32_t(buffer->size));
        else
            out.U32(0);
    }
    MainConsole->Output("%d code buffers added (%d)\n", int(count), int(out.Position()));
}

// A null code is written as index 0xFFFFFFFF (-1), the handle Debug_CodeHandle returns for null,
// and the name "<null>".
void WriteCodeReference(DebugWriter& out, const CCode* code)
{
    out.U32(uint32_t(code != nullptr ? code->codeIndex : -1));
    out.U64(Debug_CodeHandle(code));
    out.String(code != nullptr ? CodeName(code) : nullptr);
}

// After the fixed fields, the whole event table is scanned once for each event type. A key's high
// 32 bits give the type and its low 32 bits the number, so the key 0x0000000300000002 is written
// in group 3 with the number 2.
void WriteObject(DebugWriter& out, const CObject* object)
{
    out.U32(uint32_t(object->index));
    out.U32(object->flags);
    out.U32(uint32_t(object->sprite));
    out.U32(uint32_t(object->mask));
    out.U32(uint32_t(object->depth));
    out.U32(uint32_t(object->parentIndex));
    out.String(object->name);
    for (int32_t type = 0; type < kEventTypes; ++type) {
        const size_t countAt = out.Placeholder();
        uint32_t count = 0;
        for (int32_t i = 0; i < object->events.Capacity(); ++i) {
            if (!object->events.Used(i))
                continue;
            const auto& slot = object->events.At(i);
            if (int32_t(uint64_t(slot.key) >> 32) != type)
                continue;
            out.U32(uint32_t(int32_t(slot.key)));
            WriteCodeReference(out, slot.value != nullptr ? slot.value->code : nullptr);
            ++count;
        }
        out.PatchU32(countAt, count);
    }
}

void WriteObjects(DebugWriter& out)
{
    const size_t countAt = out.Placeholder();
    uint32_t count = 0;
    // Object indexes can have gaps, so the loop skips missing ones. It stops early once
    // Object_Count objects have been found, and the patched count is the number actually written.
    for (int32_t index = 0; index < OBJECT_INDEX_LIMIT && int32_t(count) < Object_Count; ++index) {
        const CObject* object = Object_FindByIndex(index);
        if (object == nullptr)
            continue;
        WriteObject(out, object);
        ++count;
    }
    out.PatchU32(countAt, count);
}

// A script without code writes only -1 and its name. A script with code writes two handles: the
// code's own handle, then that handle plus startOffset (handle H with offset 16 gives H and H+16).
void WriteScripts(DebugWriter& out)
{
    const int32_t count = Script_GetCount();
    out.U32(uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const CScript* script = Script_GetByIndex(i);
        const CCode* code = script != nullptr ? script->GetCode() : nullptr;
        const int32_t codeIndex = code != nullptr ? code->codeIndex : -1;
        out.U32(uint32_t(codeIndex));
        if (codeIndex >= 0) {
            out.U64(Debug_CodeHandle(code));
            out.U64(Debug_CodeHandle(code) + uint64_t(code->startOffset));
        }
        out.String(Script_GetName(i));
    }
}

// A lookup that yields null or the text "<unknown variable>" leaves that slot out of the name
// lists.
bool IsName(const char* name)
{
    return name != nullptr && std::strcmp(name, "<unknown variable>") != 0;
}

// Writes, in this order: the built-in function names; the built-in variable names (old object
// model only); the globals as index/name pairs; the instance variables as id/name pairs; each
// code's local-variable record; and, in the old model, the function table's file offset and its
// names.
void WriteNames(DebugWriter& out)
{
    out.U32(uint32_t(Function_Count));
    for (int32_t i = 0; i < Function_Count; ++i)
        out.String(Function_Table[i].name);
    if (!Game_NewObjectModel()) {
        const int32_t builtins = Variable_BuiltIn_Count();
        out.U32(uint32_t(builtins));
        for (int32_t i = 0; i < builtins; ++i)
            out.String(Variable_BuiltIn_GetName(i));
    }
    const int32_t globals = Variable_GlobalNameCount();
    // Starting a fresh zeroed record here means the later Debug_MarkGlobalNameSent call for a
    // global sent in this section returns false.
    g_sentNames.assign(size_t(globals > 0 ? globals : 0), 0);
    g_sentNamesMade = true;
    size_t countAt = out.Placeholder();
    int32_t count = 0;
    for (int32_t i = 0; i < globals; ++i) {
        const char* name = Variable_GetName(nullptr, VARSCOPE_GLOBAL, VARIABLE_ID_BASE + i);
        if (!IsName(name))
            continue;
        // A global is identified by its plain index i, whereas an instance variable below is
        // identified by VARIABLE_ID_BASE + i.
        out.I32(i);
        out.String(name);
        Debug_MarkGlobalNameSent(i);
        ++count;
    }
    out.PatchU32(countAt, uint32_t(count));
    countAt = out.Placeholder();
    count = 0;
    for (int32_t i = 0; i < Variable_InstanceNameCount(); ++i) {
        const char* name = Variable_GetName(nullptr, VARSCOPE_INSTANCE, VARIABLE_ID_BASE + i);
        if (!IsName(name))
            continue;
        out.I32(VARIABLE_ID_BASE + i);
        out.String(name);
        ++count;
    }
    out.PatchU32(countAt, uint32_t(count));
    const int32_t records = Variable_LocalRecordCount();
    out.U32(uint32_t(records));
    for (int32_t r = 0; r < records; ++r) {
        out.String(Variable_LocalRecordCode(r));
        const std::vector<char*>& names = Variable_LocalRecordNames(r);
        out.U32(uint32_t(names.size()));
        for (size_t j = 0; j < names.size(); ++j) {
            // A local's id is kLocalIdBase plus its slot within the record, so the third name in a
            // record gets 200002.
            out.I32(kLocalIdBase + int32_t(j));
            out.String(names[j]);
        }
    }
    if (!Game_NewObjectModel()) {
        // The table is named by its offset in the data file, never by an
        // address.
        out.U64(CodeChunks.functionTableOffset);
        out.U32(CodeChunks.functionCount);
        for (uint32_t i = 0; i < CodeChunks.functionCount; ++i) {
            // Function records are 12 bytes apart, and the first uint32 of each record goes to
            // Wad_String for the name. A missing or empty name is sent as "<null>".
            const char* name = Wad_String(Wad_U32At(CodeChunks.functionRecords + size_t(i) * 12));
            out.String(name != nullptr && name[0] != '\0' ? name : "<null>");
        }
    }
}

// For each room this writes its name, its creation code (index and handle, or 0xFFFFFFFF alone),
// and then the placed instances that have resolvable creation code. instanceCodes keeps counting
// across rooms, so the nth instance written overall takes the nth DebugInfo_InstanceName.
void WriteRoomCodes(DebugWriter& out)
{
    uint32_t instanceCodes = 0;  // placed instances' creation codes written, over all rooms
    const int32_t rooms = Room_Count();
    out.U32(uint32_t(rooms));
    for (int32_t i = 0; i < rooms; ++i) {
        out.String(Room_GetName(i));
        const CRoom* room = Room_Get(i);
        const CCode* code = room != nullptr ? room->creationCode : nullptr;
        if (code != nullptr && code->codeIndex >= 0) {
            out.U32(uint32_t(code->codeIndex));
            out.U64(Debug_CodeHandle(code));
        } else {
            // No handle follows this -1 index, so a room entry without creation code is 8 bytes
            // shorter.
            out.U32(0xFFFFFFFFu);
        }
        const size_t countAt = out.Placeholder();
        uint32_t count = 0;
        for (int32_t n = 0; room != nullptr && n < room->StoredInstanceCount(); ++n) {
            const RoomInstanceEntry entry = RoomRecord_ReadInstance(room->StoredInstance(n));
            const CCode* creation = Code_GetByIndex(entry.creationCode);
            // Skipped instances do not advance instanceCodes, so the names stay aligned only with
            // the instances that are written.
            if (entry.id < 0 || creation == nullptr || creation->codeIndex < 0)
                continue;
            out.U32(uint32_t(creation->codeIndex));
            out.U64(Debug_CodeHandle(creation));
            const char* name = DebugInfo_InstanceName(instanceCodes++);
            out.String(name != nullptr && name[0] != '\0' ? name : "<null>");
            out.U32(uint32_t(entry.id));
            ++count;
        }
        out.PatchU32(countAt, count);
    }
}

void WriteTimelines(DebugWriter& out)
{
    const int32_t timelines = TimeLine_Count();
    out.U32(uint32_t(timelines));
    for (int32_t i = 0; i < timelines; ++i) {
        out.String(TimeLine_GetName(i));
        const CTimeLine* timeline = TimeLine_Get(i);
        const int32_t moments = timeline != nullptr ? timeline->GetMomentCount() : 0;
        out.U32(uint32_t(moments));
        for (int32_t m = 0; m < moments; ++m) {
            const intptr_t word = timeline->GetMomentEvent(m);
            // Odd words name scripts, whose code the script section lists.
            const CCode* code = word != 0 && (word & 1) == 0 ? reinterpret_cast<const CEvent*>(word)->code : nullptr;
            // A moment with no code still writes the index -1 and the handle Debug_CodeHandle
            // returns for null.
            out.U32(uint32_t(timeline->GetMomentTime(m)));
            out.U32(uint32_t(code != nullptr ? code->codeIndex : -1));
            out.U64(Debug_CodeHandle(code));
        }
    }
}

}  // namespace

void Debug_WriteGameStructure(DebugWriter& out)
{
    out.U32(Tag("VER_"));
    out.U32(kProtocolVersion);
    // Each tag written below is immediately followed by the output of the section writer named
    // after it.
    out.U32(0);  // the platform code scripts see (os_type)
    out.U32(Tag("CODE"));
    WriteCode(out);
    out.U32(Tag("OBJ_"));
    WriteObjects(out);
    out.U32(Tag("SCRT"));
    WriteScripts(out);
    out.U32(Tag("FUNC"));
    WriteNames(out);
    out.U32(Tag("CCOD"));
    WriteRoomCodes(out);
    out.U32(Tag("TMLN"));
    WriteTimelines(out);
}

// Writes the magic, reserves a length word at byte 4, then appends the debug file's raw bytes or a
// single zero word, and patches the total size into byte 4. The writer must be empty on entry.
// With no file the total is 12; with a 1000-byte file it is 1008.
void Debug_WriteDebugInformation(DebugWriter& out)
{
    out.U32(DEBUG_FRAME_MAGIC);
    out.U32(0);
    if (DebugInfoFile.file != nullptr && DebugInfoFile.size > 0)
        out.Bytes(DebugInfoFile.file, DebugInfoFile.size);
    else
        out.U32(0);
    out.PatchU32(4, uint32_t(out.Position()));
}

// A negative index, an index above 99999, or a call made before WriteNames answers true and
// records nothing. Otherwise the record grows to 64 past the index when needed (size 10 and index
// 12 give 76), returns false if the index is already marked, and marks it and returns true if not.
bool Debug_MarkGlobalNameSent(int32_t index)
{
    if (index > 99999 || index < 0 || !g_sentNamesMade)
        return true;
    if (size_t(index) >= g_sentNames.size())
        g_sentNames.resize(size_t(index) + 64, 0);
    if (g_sentNames[size_t(index)] != 0)
        return false;
    g_sentNames[size_t(index)] = 1;
    return true;
}
