#pragma once
// Result writers shared by the steam_* built-ins.

#include <cstdint>

#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"

// The "no text" of a number entry of DsMap_CreateWithEntries.
inline constexpr const char* kSteamNumberEntry = nullptr;

inline void SteamResult_SetFlag(RValue& result, bool flag) { Builtin_SetNumber(result, flag ? 1.0 : 0.0); }

// Item ids, handles and user ids reach scripts as 64-bit integers.
inline void SteamResult_SetInt64(RValue& result, int64_t value)
{
    Value_Release(&result);
    result.v64 = value;
    result.flags = 0;
    result.kind = VALUE_INT64;
}

inline void SteamResult_SetText(RValue& result, const char* text)
{
    Value_SetString(&result, text != nullptr ? text : "");
}

// A script's text argument, "" for a string without text.
inline const char* SteamResult_Text(const char* text) { return text != nullptr ? text : ""; }
