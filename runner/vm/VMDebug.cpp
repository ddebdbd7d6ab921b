/*
 * Serves the debugger link and error reports from inside the interpreter. It forwards to the
 * link's registered callbacks and keeps a fixed table of breakpoint slots whose instruction words
 * are overwritten with a break word and later restored. Steps stop by comparing each place against
 * a reference place and frame depth captured when the step began. Byte offsets map to source lines
 * through line tables and debug-file text, and instruction listings can be printed.
 * Debug_AddBreakpoint saves the word it finds at the address, so a slot added while that address
 * is armed would save the break word.
 */
#include "runner/vm/VMDebug.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Code.h"
#include "runner/core/Console.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/RefArray.h"
#include "runner/core/StackTrace.h"
#include "runner/core/Value.h"
#include "runner/core/MainState.h"
#include "runner/data/DataFile.h"
#include "runner/data/DebugInfoFile.h"
#include "runner/data/WadImage.h"
#include "runner/object/VariableNames.h"
#include "runner/vm/VMFormat.h"
#include "runner/vm/VMFrame.h"
#include "runner/vm/VMHandlers.h"

bool VM_TraceEnabled = false;
bool Debug_IgnoreBadRefs = false;
// -1 means no step; Debug_StepStops puts it back to -1 when a step stops, and Debug_Step sets it.
int32_t Debug_StepMode = -1;
VMBreakpoint VM_Breakpoints[VM_BREAKPOINT_SLOTS];
bool VM_DebugServerOpen = false;
bool VM_DebuggerConnected = false;

namespace {

// Counts stepping-loop instructions since the last service; reset on each service and by
// Debug_ClearBreakpoints.
int32_t g_steppingCounter = 0;
VMDebuggerCalls g_debuggerCalls{};
// Set only by Debug_ArmLinkBreakpoints and cleared by Debug_DisarmLinkBreakpoints; the plain arm
// and disarm calls leave it alone.
bool g_linkArmed = false;

// Two places match only when both the code object and the line match, so equal line numbers in
// different code objects count as different places.
struct StepPlace {
    const void* source = nullptr;
    int64_t line = -1;
};

struct StepReference {
    StepPlace place;
    int32_t depth = 0;
};

StepReference g_stepReference;

// The line comes from the first source that answers: no running code gives a null source, no line
// entry gives the byte offset, no source text gives the entry's character position, and otherwise
// the 1-based source line.
StepPlace StepPlaceOf(const VMFrame* frame, int32_t at)
{
    StepPlace place;
    const CCode* code = frame->running;
    if (code == nullptr)
        return place;
    place.source = code;
    const VMLineEntry* entry = VM_FindLineEntry(code->lineTable, at);
    if (entry == nullptr) {
        place.line = at;  // no line table: every instruction is a line of its own
        return place;
    }
    const char* text = code->codeIndex >= 0 ? DebugInfo_SourceText(uint32_t(code->codeIndex)) : nullptr;
    if (text == nullptr) {
        place.line = int64_t(entry->position);
        return place;
    }
    // Only the number is kept, so a directive name the lookup allocates is freed at once.
    char* sourceName = nullptr;
    place.line = VM_GetSourceLineNumber(entry, text, &sourceName);
    MemoryManager_Free(sourceName);
    return place;
}

// Each frame adds one plus its callDepth: frames with callDepth 0 and 2 give 1 + 3 = 4.
int32_t StepDepthOf(const VMFrame* frame)
{
    int32_t depth = 0;
    for (const VMFrame* f = frame; f != nullptr; f = f->outer)
        depth += 1 + f->callDepth;
    return depth;
}

// The listing's own step: 8 operand bytes for types 0 and 3, 4 for 1, 2,
// 4, 5 and 6, none for the rest.
int32_t ListingLength(uint32_t word)
{
    // Without the operand flag the instruction is the single 4-byte word; an 8-byte operand type
    // makes it 12.
    if ((word & VM_OPERAND_FLAG) == 0)
        return 4;
    return 4 + VM_TypeSize(VM_FirstType(word));
}

// Only widens; a line already at or past `column` is left as it is.
void Pad(std::string& line, size_t column)
{
    if (line.size() < column)
        line.append(column - line.size(), ' ');
}

// Formats by the word's first type into a 256-byte buffer that snprintf truncates; an unlisted
// type appends nothing because the buffer starts empty.
void AppendOperand(std::string& line, const char* name, uint32_t word, const uint8_t* operand)
{
    char text[256];
    text[0] = 0;
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
        snprintf(text, sizeof text, "%f", VM_Load<double>(operand));
        break;
    case VM_TYPE_FLOAT:
        snprintf(text, sizeof text, "%f", double(VM_Load<float>(operand)));
        break;
    case VM_TYPE_INT: {
        int32_t value = VM_Load<int32_t>(operand);
        const char* builtin = nullptr;
        // A call operand in [0, VM_SCRIPT_BASE) is looked up as a built-in and printed by name
        // when one is found.
        if (VM_Opcode(word) == VM_OP_CALL && value >= 0 && value < VM_SCRIPT_BASE)
            Function_GetEntry(value, &builtin, nullptr, nullptr);
        if (builtin != nullptr)
            snprintf(text, sizeof text, "%s", builtin);
        else
            snprintf(text, sizeof text, "%d", value);
        break;
    }
    case VM_TYPE_LONG:
        snprintf(text, sizeof text, "%lld", static_cast<long long>(VM_Load<int64_t>(operand)));
        break;
    case VM_TYPE_BOOL:
        snprintf(text, sizeof text, "%s", VM_Load<int32_t>(operand) == 1 ? "true" : "false");
        break;
    case VM_TYPE_VARIABLE: {
        uint32_t reference = VM_Load<uint32_t>(operand);
        if ((reference & VM_REF_SCOPE_IN_WORD) != 0) {
            // The scope comes from the word's 16-bit field, not from the operand, and the variable
            // is looked up by the entry's `name`.
            int32_t scope = VM_Field16(word);
            if ((reference & VM_REF_SCOPE_PLUS_ID_BASE) != 0)
                scope += 100000;
            const char* variable = Variable_GetName(name, scope, int32_t(reference & VM_REF_ID_MASK));
            snprintf(text, sizeof text, "$%s$", variable != nullptr ? variable : "");
        } else {
            snprintf(text, sizeof text, "$unknown$");
        }
        break;
    }
    case VM_TYPE_STRING: {
        const char* constant = VM_StringConstant(VM_Load<int32_t>(operand));
        snprintf(text, sizeof text, "\"%s\"", constant != nullptr ? constant : "");
        break;
    }
    case VM_TYPE_DEBUG_STRING: {
        const char* entry = VM_DebugString(VM_Load<int32_t>(operand));
        snprintf(text, sizeof text, "\"%s\"", entry != nullptr ? entry : "");
        break;
    }
    case VM_TYPE_IMMEDIATE:
        snprintf(text, sizeof text, "%d", VM_Field16(word));
        break;
    default:
        break;
    }
    line += text;
}

// A listing line holds the address, the byte offset, the instruction bytes in hex, then from
// column 47 the opcode name, its type suffixes and the operand or branch target.
std::string ListingLine(const char* name, const uint8_t* code, int32_t at, int32_t length)
{
    char text[64];
    const uint32_t word = VM_Load<uint32_t>(code + at);
    snprintf(text, sizeof text, "[%08llx] %08x : ", static_cast<unsigned long long>(uintptr_t(code + at)),
             uint32_t(at));
    std::string line = text;
    for (int32_t i = 0; i < length; ++i) {
        snprintf(text, sizeof text, "%02x", code[at + i]);
        line += text;
    }
    // 64-bit addresses push long instructions past column 47: keep a blank.
    Pad(line, std::max<size_t>(47, line.size() + 1));
    line += VM_OpcodeName(VM_Opcode(word));
    size_t suffixes = 0;
    if (!VM_IsBranch(word)) {
        // Bit 31 set means the instruction carries only its first type, so one suffix is written;
        // branches get none.
        const bool oneType = (word & 0x80000000u) != 0;
        line += VM_TypeSuffix(VM_FirstType(word));
        ++suffixes;
        if (!oneType) {
            line += VM_TypeSuffix(VM_SecondType(word));
            ++suffixes;
        }
    }
    // Suffixes count as two characters each, whatever their length.
    const size_t used = strlen(VM_OpcodeName(VM_Opcode(word))) + 2 * suffixes;
    // For example, a four-letter name with two suffixes uses 4 + 2 * 2 = 8 and gets 2 spaces, so
    // operands line up at 10.
    Pad(line, line.size() + (used < 10 ? 10 - used : 0));
    if ((word & VM_OPERAND_FLAG) != 0) {
        AppendOperand(line, name, word, code + at + 4);
    } else if (VM_IsBranch(word)) {
        // The target is word-relative: at offset 0x10 with 3 branch words it prints 0x0000001c.
        snprintf(text, sizeof text, "0x%08x", uint32_t(at + 4 * VM_BranchWords(word)));
        line += text;
    }
    return line;
}

// Reads one UTF-8 character at `*at`; answers false at the end.
bool NextCharacter(const char** at)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*at);
    if (*p == 0)
        return false;
    // The lead byte decides the length (110xxxxx two, 1110xxxx three, 11110xxx four); a stray
    // continuation or invalid byte counts as one character.
    int length = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 1;
    // A NUL inside a sequence shortens it, so the pointer never moves past the terminator.
    for (int i = 1; i < length; ++i)
        if (p[i] == 0)
            length = i;
    *at += length;
    return true;
}

int32_t CharacterCount(const char* text)
{
    int32_t count = 0;
    while (NextCharacter(&text))
        ++count;
    return count;
}

// The line a "#line" directive at `line` (the character after a newline)
// names, or -1 when the text there is no directive.
int32_t DirectiveLine(const char* line, char** outName)
{
    if (line[0] == 0 || strncmp(line + 1, "#line ", 6) != 0)
        return -1;
    const char* name = line + 7;
    const char* end = name;
    while (*end != 0 && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r')
        ++end;
    const char* number = end;
    while (*number == ' ' || *number == '\t')
        ++number;
    if (outName != nullptr) {
        size_t length = size_t(end - name);
        *outName = static_cast<char*>(MemoryManager_Alloc(uint32_t(length + 1), __FILE__, __LINE__, false));
        memcpy(*outName, name, length);
        (*outName)[length] = 0;
    }
    return int32_t(strtol(number, nullptr, 10));
}

}  // namespace

void VM_SetDebuggerCalls(const VMDebuggerCalls& calls)
{
    g_debuggerCalls = calls;
}

bool VM_DebuggerCallsGiven()
{
    // All three must be non-null, because the forwarding calls below call them without checking.
    return g_debuggerCalls.service != nullptr && g_debuggerCalls.breakpointStops != nullptr &&
           g_debuggerCalls.stop != nullptr;
}

void VM_ServiceDebugger()
{
    if (VM_DebugServerOpen)
        g_debuggerCalls.service();
}

bool VM_DebuggerBreakpointStops(const uint32_t* address)
{
    return g_debuggerCalls.breakpointStops(address);
}

void VM_StopForDebugger()
{
    g_debuggerCalls.stop();
}

// Any occupied slot counts, armed or not, so a set breakpoint keeps the stepping loop in use while
// a debugger is connected.
bool VM_DebuggerRunning()
{
    if (!VM_DebuggerConnected)
        return false;
    if (Debug_StepRequested())
        return true;
    for (const VMBreakpoint& slot : VM_Breakpoints)
        if (slot.address != nullptr)
            return true;
    return false;
}

void VM_CountForDebugger()
{
    // Every 20,000th call services the link, and VM_ServiceDebugger still does nothing unless the
    // server is open.
    if (++g_steppingCounter < VM_DEBUGGER_SERVICE_INSTRUCTIONS)
        return;
    g_steppingCounter = 0;
    VM_ServiceDebugger();
}

// An offset-table entry leads to a 4-byte length, then that many bytes and a terminating zero.
// Both the prefix and the bytes plus terminator must lie inside the image, checked in 64-bit to
// avoid overflow. Offset 100 with length 5 gives text at 104 and the zero at 109.
const char* VM_StringConstant(int32_t index, int32_t* length)
{
    if (index < 0 || uint32_t(index) >= Wad_StringCount || Wad_StringOffsets == nullptr)
        return nullptr;
    uint32_t offset = Wad_U32At(Wad_StringOffsets + 4 * uint32_t(index));
    if (!Wad_RangeInside(offset, 4))
        return nullptr;
    uint32_t bytes = Wad_U32At(Wad_Image + offset);
    if (!Wad_RangeInside(uint64_t(offset) + 4, uint64_t(bytes) + 1) || Wad_Image[offset + 4 + bytes] != 0)
        return nullptr;
    if (length != nullptr)
        *length = int32_t(bytes);
    return reinterpret_cast<const char*>(Wad_Image + offset + 4);
}

void VM_Disassemble(const char* name, const VMBuffer* buffer, tagIConsole* console)
{
    if (buffer == nullptr || console == nullptr)
        return;
    // Stops when fewer than 4 bytes remain; a length that runs past the end is cut so the last
    // line shows only the bytes present.
    for (int32_t at = 0; at + 4 <= buffer->size;) {
        int32_t length = ListingLength(VM_Load<uint32_t>(buffer->code + at));
        if (length > buffer->size - at)
            length = buffer->size - at;
        console->Output("%s\n", ListingLine(name, buffer->code, at, length).c_str());
        at += length;
    }
}

void Debug_ClearBreakpoints()
{
    for (VMBreakpoint& slot : VM_Breakpoints)
        slot = VMBreakpoint{nullptr, nullptr, 0};
    g_steppingCounter = 0;
}

void Debug_RemoveBreakpoint(const uint32_t* address)
{
    for (VMBreakpoint& slot : VM_Breakpoints)
        if (slot.address != nullptr && slot.address == address)
            slot = VMBreakpoint{nullptr, nullptr, 0};
}

bool Debug_AddBreakpoint(uint32_t* address)
{
    // Takes the first free slot and records the word currently at the address as the one to
    // restore.
    for (VMBreakpoint& slot : VM_Breakpoints) {
        if (slot.address == nullptr) {
            slot = VMBreakpoint{nullptr, address, VM_Load<uint32_t>(reinterpret_cast<uint8_t*>(address))};
            return true;
        }
    }
    return false;
}

void Debug_ArmBreakpoints()
{
    for (VMBreakpoint& slot : VM_Breakpoints)
        if (slot.address != nullptr)
            VM_Store<uint32_t>(reinterpret_cast<uint8_t*>(slot.address), VM_BREAKPOINT_WORD);
}

void Debug_DisarmBreakpoints()
{
    for (VMBreakpoint& slot : VM_Breakpoints)
        if (slot.address != nullptr)
            VM_Store<uint32_t>(reinterpret_cast<uint8_t*>(slot.address), slot.savedWord);
}

void Debug_ArmLinkBreakpoints()
{
    // While suspended it returns without arming and without touching g_linkArmed.
    if (Run_BreakpointsSuspended)
        return;
    Debug_ArmBreakpoints();
    g_linkArmed = true;
}

void Debug_DisarmLinkBreakpoints()
{
    Debug_DisarmBreakpoints();
    g_linkArmed = false;
}

bool Debug_LinkBreakpointsArmed()
{
    return g_linkArmed;
}

void Debug_SuspendBreakpoints()
{
    // The flag is set first so later link arming stays off until Debug_ResumeBreakpoints clears
    // it.
    Run_BreakpointsSuspended = true;
    Debug_DisarmLinkBreakpoints();
}

void Debug_ResumeBreakpoints()
{
    // Stays suspended when the server is closed, so arming waits for a later resume.
    if (!Run_BreakpointsSuspended || !VM_DebugServerOpen)
        return;
    Run_BreakpointsSuspended = false;
    Debug_ArmLinkBreakpoints();
}

void Debug_Step(int32_t mode)
{
    const VMFrame* frame = VM_RunningFrame;
    if (frame != nullptr) {
        // The reference is the running frame's current instruction and depth; with no running
        // frame it is an empty place at depth 0.
        g_stepReference.place = StepPlaceOf(frame, frame->currentOffset);
        g_stepReference.depth = StepDepthOf(frame);
    } else {
        g_stepReference = StepReference{};
    }
    Debug_StepMode = mode;
    // Clearing the pause lets the game run on until Debug_StepStops answers true.
    Run_DebuggerPaused = false;
}

void Debug_ClearStepReference()
{
    // Keeps the depth: with a null source any real place differs, so the next instruction with
    // code stops every mode within the depth limit.
    g_stepReference.place = StepPlace{};
}

void Debug_EndStepping()
{
    Debug_StepMode = -1;
    g_stepReference = StepReference{};
}

// Mode 0 stops at any new place at any depth. Over with reference depth 3 passes a call at depth 4
// and stops back at depth 3 on a new line. Out also ignores new lines in the same code object and
// stops only in a different one no deeper than the reference.
bool Debug_StepStops(const VMFrame* frame, int32_t at)
{
    if (Debug_StepMode < 0)
        return false;
    // Over and out never stop deeper than they began: the calls they pass
    // run without finding each instruction's source line.
    if (Debug_StepMode != 0 && StepDepthOf(frame) > g_stepReference.depth)
        return false;
    const StepPlace place = StepPlaceOf(frame, at);
    if (place.source == nullptr)
        return false;
    // Still on the reference place: not a new line yet, so the step goes on.
    if (place.source == g_stepReference.place.source && place.line == g_stepReference.place.line)
        return false;
    const bool stop = Debug_StepMode != 2 || place.source != g_stepReference.place.source;
    if (stop)
        Debug_StepMode = -1;
    return stop;
}

// The table holds 8-byte entries in ascending offset order; trailing bytes beyond a whole entry
// are ignored. With offsets 0, 8 and 20, offset 12 finds the entry at 8.
const VMLineEntry* VM_FindLineEntry(const VMBuffer* lineTable, int32_t offset)
{
    if (lineTable == nullptr || lineTable->code == nullptr || lineTable->size < 8)
        return nullptr;
    const auto* entries = reinterpret_cast<const VMLineEntry*>(lineTable->code);
    const int32_t count = lineTable->size / 8;
    const VMLineEntry* found = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (int64_t(entries[i].offset) > offset)
            break;
        found = &entries[i];
    }
    return found;
}

int32_t VM_GetSourceLineNumber(const VMLineEntry* entry, const char* text, char** outName)
{
    if (entry == nullptr || text == nullptr)
        return -1;
    // The position counts UTF-8 characters, not bytes, and is clamped to the last character; empty
    // text gives -1.
    int64_t c = entry->position;
    const int32_t characters = CharacterCount(text);
    if (characters < c)
        c = characters - 1;
    if (c < 0)
        return -1;
    int32_t lines = 0;
    const char* at = text;
    // Walking "a\nb\nc" to position 4 passes two newlines, so the answer is 3.
    for (int64_t i = 0; i < c; ++i) {
        const char* here = at;
        if (!NextCharacter(&at))
            break;
        if (*here == '\n') {
            // A directive after a newline ends the walk; the answer is built from its number and
            // the lines counted so far.
            int32_t directive = DirectiveLine(at, outName);
            if (directive >= 0)
                return lines + directive - 1;
            ++lines;
        }
    }
    return lines + 1;
}

// Each call overwrites the same static buffer, so a caller must copy the text before the next
// call.
const char* VM_GetSourceLineText(const VMLineEntry* entry, const char* text)
{
    static char line[256];
    if (entry == nullptr || text == nullptr)
        return "<unknown source line>";
    int64_t c = entry->position;
    const int32_t characters = CharacterCount(text);
    if (c > characters - 1)
        c = characters - 1;
    const char* at = text;
    const char* lineStart = text;
    // Walks to the position like the line-number lookup, remembering the character after the last
    // newline passed as the line's start.
    for (int64_t i = 0; i < c; ++i) {
        const char* here = at;
        if (!NextCharacter(&at))
            break;
        if (*here == '\n')
            lineStart = at;
    }
    size_t used = 0;
    for (const char* p = lineStart; *p != 0 && *p != '\n';) {
        const char* next = p;
        NextCharacter(&next);
        size_t length = size_t(next - p);
        // Stops before a character that would not fit in 255 bytes, so truncation never splits a
        // UTF-8 sequence.
        if (used + length > sizeof line - 1)
            break;
        memcpy(line + used, p, length);
        used += length;
        p = next;
    }
    line[used] = 0;
    return line;
}

// Builds an array with one string per stack-trace frame, "name:line" with a 1-based line, or the
// name alone when the line is negative.
void F_DebugGetCallstack(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    int32_t count = 0;
    for (StackTraceFrame* frame = StackTraceFrame_Head; frame != nullptr; frame = frame->previous)
        ++count;
    Value_Release(&result);
    RValue number;
    number.val = 0.0;
    number.flags = 0;
    number.kind = VALUE_NUMBER;
    // The last element is the number 0; the others are filled from the end
    // so the array is sized once.
    Value_AssignIndexed(&result, &number, count);
    int32_t i = 0;
    // Index 0 takes the head of the trace list, and each later index follows the `previous` link.
    for (StackTraceFrame* frame = StackTraceFrame_Head; frame != nullptr; frame = frame->previous, ++i) {
        RValue text;
        std::string entry = frame->name != nullptr ? frame->name : "";
        if (frame->line >= 0) {
            entry += ':';
            entry += std::to_string(frame->line + 1);
        }
        Value_InitString(&text, entry.c_str());
        Value_AssignIndexed(&result, &text, i);
        Value_Release(&text);
    }
}
