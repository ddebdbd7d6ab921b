#pragma once
// The extension packages of the loaded game: read from the data file,
// prepared into native library functions addressed by id, their start and
// end hooks, and calls by id.
//
// Ids are the program-wide numbers the packages give their functions (the
// name resolver answers 500000 + id); the tables run from 0 to the highest
// id, with kind -1 where no function has the id. A package named
// "VexaGames" is the engine maker's own and is dropped unprepared.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CExtensionPackage;
struct RValue;

// The packages' slots (null where a slot is empty).
int32_t Extension_PackageCount();
CExtensionPackage* Extension_Package(int32_t index);

// Replaces the packages (the chunk reader's result, runner/net/ExtensionReader.h).
void Extension_SetPackages(std::vector<std::unique_ptr<CExtensionPackage>> packages);

// Defines every function of every package (failures stay callable and
// answer 0) and builds the id tables. Always true.
bool Extension_Prepare();

// The start and end hooks of every file in package order: a script of that
// name, else a function of the same package; a missing hook or a failing
// script is a fatal report and stops the walk (false).
bool Extension_CallInitFunctions();
bool Extension_CallFinalFunctions();

// The id of the first package's function named `name`; -1 when none.
int32_t Extension_FindFunction(const char* name);

// Calls function `id` with `argc` values; false when no function has that
// id, true otherwise (a function whose definition failed answers 0).
bool Extension_CallFunction(int32_t id, int32_t argc, RValue* args, RValue* result);

// The highest function id, and the kind and library index tables' entries
// (-1 outside the tables).
int32_t Extension_HighestId();
int32_t Extension_FunctionKind(int32_t id);
int32_t Extension_LibraryIndex(int32_t id);

// Forgets the packages and the id tables (a new data file is read).
void Extension_Reset();
// That, and the defined library functions too (the libraries stay
// loaded): shut-down.
void Extension_DeleteLibraries();

// At load: the global object handed to the packages that ask for it. No
// package of this engine asks: nothing happens.
class CInstance;
void Extension_GlobalObjectCallback(CInstance* globalObject);

