/*
 * Registers the interpreter's own built-ins in the function table. show_debug_message prints one
 * value's text to the output console, and script_execute runs the script whose number its first
 * argument converts to. debug_get_callstack comes from the debug header, and each of the other two
 * checks its own argument count.
 */
#include "runner/vm/VMBuiltins.h"

#include <cstring>
#include <vector>

#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/vm/VMDebug.h"

namespace {

// This is the longest run printed per Output call, so a 2500-character text goes out as 1023, 1023
// and 454 characters.
constexpr size_t kPieceSize = 1023;

void F_ShowDebugMessage(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    Value_Release(&result);
    if (argc != 1) {
        Error_Raise("%s() - wrong number of arguments", Function_CurrentName());
        return;
    }
    int32_t capacity = 64;
    char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
    char* cursor = start;
    // Start and capacity are passed by address, so after the call start is the block that is
    // measured, printed and freed.
    Value_AppendText(&cursor, &start, &capacity, &args[0]);
    const size_t length = strlen(start);
    // Long texts go out in pieces the console's line buffer can take.
    for (size_t at = 0; at < length; at += kPieceSize)
        OutputConsole->Output("%.*s", int(length - at < kPieceSize ? length - at : kPieceSize), start + at);
    OutputConsole->Output("\n");
    MemoryManager_Free(start);
}

void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
{
    if (argc < 1) {
        Error_Raise("%s() - wrong number of arguments", Function_CurrentName());
        return;
    }
    const int32_t index = Value_ToInt32(&args[0]);
    // The call consumes its arguments; these belong to our caller.
    std::vector<RValue> copies(args + 1, args + argc);
    ScriptArguments list{copies.data(), argc - 1};
    if (!Script_Perform(index, self, other, argc - 1, &result, &list))
        Error_Raise("script_execute() - script %d does not exist", index);
}

}  // namespace

void VM_RegisterBuiltins()
{
    Function_Register("show_debug_message", F_ShowDebugMessage, 1);
    Function_Register("debug_get_callstack", F_DebugGetCallstack, 0);
    // script_execute is registered with -1, unlike the fixed counts above, and checks for at least
    // one argument in its own body.
    Function_Register("script_execute", F_ScriptExecute, -1);
}
