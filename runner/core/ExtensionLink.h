#pragma once
// Extension functions belong to the extension libraries (runner/net/),
// above core. The built-in table numbers them after the scripts; start-up
// gives it their lookup and call here once, and checks that it did.

#include <cstdint>

struct RValue;

struct ExtensionFunctions {
    // The id of the first package's function named `name`; -1 when none.
    int32_t (*find)(const char* name);
    // Calls function `id`; false when no function has that id.
    bool (*call)(int32_t id, int32_t argc, RValue* args, RValue* result);
};

void BuiltinTable_SetExtensionFunctions(const ExtensionFunctions& functions);
// True when both calls are set.
bool BuiltinTable_HasExtensionFunctions();
