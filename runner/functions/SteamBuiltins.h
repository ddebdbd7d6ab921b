#pragma once
// The steam_* built-ins: their registration (which first starts the
// service) and the answers they give while the service is not running.

#include <cstdint>

#include "runner/core/BuiltinTable.h"

// What a steam_* built-in answers while the service is not initialised.
enum class SteamNotInitialised : uint8_t {
    MinusOne,       // real -1
    Zero,           // real 0
    Int64MinusOne,  // 64-bit integer -1
    EmptyText,      // ""
    Undefined,      // the result is left as the call preset it
};

struct SteamBuiltinRow {
    const char* name;
    int32_t argc;
    SteamNotInitialised answer;
    // What runs while the service is initialised; null: the built-in
    // answers as without the service.
    BuiltinFunctionPtr live = nullptr;
};

// The rows in registration order; `count` of them.
struct SteamBuiltinTable {
    const SteamBuiltinRow* rows;
    int32_t count;
};
extern const SteamBuiltinTable SteamBuiltins;

// Starts the service for the data file's app id, then registers every
// steam_* built-in.
void InitSteamFunctions();
