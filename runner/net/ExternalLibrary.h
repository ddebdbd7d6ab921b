#pragma once
// Functions of native libraries that scripts and extension packages call.
//
// Seam: the libraries are loaded at run time (dlopen) and called through
// libffi; what a library does is outside the engine.
//
// A definition loads the library (once per path; see ExternalLibraryPath.h
// for where it is looked for), finds the function and answers its index in
// one table that only grows. A function takes 0 to 16 arguments: up to four
// of any mix of numbers and strings, or five and more numbers only; it
// answers a number or a string. Main thread only, except the entry points a
// library receives at definition (see `DLL_Define`).

#include <cstdint>

struct RValue;

constexpr int32_t DLL_MAX_ARGUMENTS = 16;

// Defines `function` of `library`: the index of the new entry, or -1 with
// the reason on the main console (too many arguments, strings among more
// than four, a library that does not load, a function that is not there).
// `kinds` holds `argc` flags (non-zero: a string); `resultKind` likewise.
// The declared convention is kept for the caller's sake only: a function is
// found under its plain name, else under its decorated name "_name@bytes".
// A function whose name contains "RegisterCallbacks" is called at once with
// the addresses of `Async_PostEvent`, `DsMap_CreateWithEntries`,
// `DsMap_InsertReal` and `DsMap_InsertString`, which it may call from any
// thread.
int32_t DLL_Define(const char* library, const char* function, int32_t convention, int32_t argc,
                   const int32_t* kinds, int32_t resultKind);

// Calls entry `index` with `argc` script values; `result` becomes its answer
// (a string result that is a null pointer gives ""). A bad index, a freed
// library, a count other than the defined one (logged) or the "-ext" option
// leave the real 0. A number argument takes numbers, bools and integers
// (anything else is 0.0); a string argument takes a string's text or a
// pointer value (anything else is a null pointer).
void DLL_Call(int32_t index, int32_t argc, const RValue* args, RValue* result);

// Unloads the library that `library` names (found the way `DLL_Define`
// finds it, or as the exact path stored) and disables every function
// defined from it; a later definition loads it again.
void DLL_Free(const char* library);

// The number of defined functions.
int32_t DLL_Count();

// Forgets every entry (the libraries stay loaded): process end, and tests.
void DLL_Reset();
