/*
 * Keeps the game's extension packages and turns their functions into native-library calls
 * addressed by id. Extension_SetPackages installs the packages. Extension_Prepare then drops the
 * package named kMakersPackage, defines the file constants, sizes two id-indexed tables and
 * defines each function through DLL_Define. Extension_CallFunction later reads an id's kind and
 * library index and forwards to DLL_Call, and the init and final walks run a script of each hook's
 * name or else a package function. All of it shares the one g_extensions state, which
 * Extension_Reset replaces wholesale.
 */
#include "runner/net/Extensions.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/core/Constants.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Script.h"
#include "runner/core/Value.h"
#include "runner/data/ConstantNames.h"
#include "runner/net/ExtensionPackage.h"
#include "runner/net/ExternalLibrary.h"
#include "runner/object/Instance.h"

namespace {

// Extension_Prepare resets this package's slot to null instead of preparing it, and every later
// walk skips null slots.
constexpr char kMakersPackage[] = "VexaGames";
constexpr int32_t kNoFunction = -1;
constexpr int32_t kLibraryFunction = 0;

// The two tables are indexed by function id and hold highestId + 1 entries once Extension_Prepare
// has run; before that they are empty, so every lookup answers -1.
struct ExtensionState {
    std::vector<std::unique_ptr<CExtensionPackage>> packages;
    int32_t highestId = 0;
    std::vector<int32_t> kinds;           // per id: -1 none, 0 a library function
    std::vector<int32_t> libraryIndexes;  // per id: the definition's index, -1 when it failed
};

ExtensionState g_extensions;

// Relies on the tables already having room for the function's id, which the first pass of
// Extension_Prepare ensures.
void DefineFunction(const CExtensionFile& file, CExtensionFunction* function)
{
    int32_t flags[EXTENSION_ARGUMENT_SLOTS + 1] = {};
    // Each argument slot becomes a flag, 1 for a string and 0 for anything else; the array's extra
    // last entry stays 0.
    for (int32_t i = 0; i < EXTENSION_ARGUMENT_SLOTS; ++i)
        flags[i] = function->ArgumentKind(i) == EXTENSION_KIND_STRING ? 1 : 0;
    const int32_t resultFlag = function->resultKind == EXTENSION_KIND_STRING ? 1 : 0;
    // Only cdecl maps to 0 and every other call kind to 1; DLL_Define ignores this value when it
    // looks the function up.
    const int32_t convention = function->callKind == EXTENSION_CALL_CDECL ? 0 : 1;
    const int32_t index = DLL_Define(file.fileName.c_str(), function->externalName.c_str(), convention,
                                     function->argumentCount, flags, resultFlag);
    // The kind is set to library even when DLL_Define answered -1, so the id stays callable and
    // DLL_Call, finding no entry at -1, leaves the result at 0.
    g_extensions.libraryIndexes[size_t(function->id)] = index;
    g_extensions.kinds[size_t(function->id)] = kLibraryFunction;
}

// Runs one hook of a file of `package`: a script of that name first, else
// a function of the same package.
bool CallHook(CExtensionPackage* package, const std::string& name, const char* missingFormat, RValue* result)
{
    // A throwaway instance at the origin serves as both self and other for the hook script.
    CInstance instance(0.0f, 0.0f, 0, -1, false);
    const int32_t script = Script_Find(name.c_str());
    if (script >= 0) {
        if (!Script_Perform(script, &instance, &instance, 0, result, nullptr)) {
            // A failing script shows the last error's text, or an empty message when there is
            // none, and the walk stops.
            Error_ShowMessage(Error_Last != nullptr && Error_Last->text != nullptr ? Error_Last->text : "", true);
            return false;
        }
        return true;
    }
    CExtensionFunction* function = package->FindFunction(name.c_str());
    if (function == nullptr) {
        char message[1024];
        // missingFormat carries one %s for the hook name; snprintf cuts the message to fit the
        // 1024-byte buffer.
        snprintf(message, sizeof message, missingFormat, name.c_str());
        Error_ShowMessage(message, true);
        return false;
    }
    // The call's own success is not checked: once a function of that name exists, the hook counts
    // as run.
    Extension_CallFunction(function->id, 0, nullptr, result);
    return true;
}

bool CallHooks(bool init)
{
    // One result value is reused for every hook and released once after the walk.
    RValue result;
    result.kind = VALUE_NUMBER;
    result.val = 0.0;
    bool ok = true;
    // The ok test in both loop conditions stops the walk at the first hook that fails; null slots,
    // such as the dropped package, are skipped.
    for (size_t p = 0; p < g_extensions.packages.size() && ok; ++p) {
        CExtensionPackage* package = g_extensions.packages[p].get();
        if (package == nullptr)
            continue;
        for (int32_t f = 0; f < package->FileCount() && ok; ++f) {
            const CExtensionFile* file = package->File(f);
            const std::string& name = init ? file->initName : file->finalName;
            if (name.empty())
                continue;
            if (!init)
                Value_Release(&result);
            ok = CallHook(package, name,
                          init ? "Could not locate initialization function %s" : "Could not locate finalization function %s",
                          &result);
        }
    }
    Value_Release(&result);
    return ok;
}

}  // namespace

int32_t Extension_PackageCount()
{
    return int32_t(g_extensions.packages.size());
}

CExtensionPackage* Extension_Package(int32_t index)
{
    return index >= 0 && index < Extension_PackageCount() ? g_extensions.packages[size_t(index)].get() : nullptr;
}

void Extension_SetPackages(std::vector<std::unique_ptr<CExtensionPackage>> packages)
{
    g_extensions.packages = std::move(packages);
}

bool Extension_Prepare()
{
    ExtensionState& state = g_extensions;
    // Two passes are needed: the first finds the highest id so that the tables can be sized before
    // the second pass writes into them by id.
    state.highestId = 0;
    for (auto& package : state.packages) {
        if (package == nullptr)
            continue;
        if (package->name == kMakersPackage) {
            package.reset();
            continue;
        }
        for (int32_t f = 0; f < package->FileCount(); ++f) {
            const CExtensionFile* file = package->File(f);
            for (int32_t c = 0; c < file->ConstantCount(); ++c)
                Code_Constant_Define(file->Constant(c)->name.c_str());
            for (int32_t i = 0; i < file->FunctionCount(); ++i)
                state.highestId = std::max(state.highestId, file->Function(i)->id);
        }
    }
    // With ids 3 and 7 the tables get 8 entries, and ids 0 to 2 and 4 to 6 keep kind -1 and index
    // -1.
    state.kinds.assign(size_t(state.highestId) + 1, kNoFunction);
    state.libraryIndexes.assign(size_t(state.highestId) + 1, -1);
    for (auto& package : state.packages) {
        if (package == nullptr)
            continue;
        for (int32_t f = 0; f < package->FileCount(); ++f) {
            const CExtensionFile* file = package->File(f);
            for (int32_t i = 0; i < file->FunctionCount(); ++i) {
                CExtensionFunction* function = file->Function(i);
                // Each function is pointed at its owning package before it is defined.
                function->package = package.get();
                DefineFunction(*file, function);
            }
        }
    }
    return true;
}

bool Extension_CallInitFunctions()
{
    return CallHooks(true);
}

bool Extension_CallFinalFunctions()
{
    return CallHooks(false);
}

int32_t Extension_FindFunction(const char* name)
{
    // Packages are searched in slot order; a match with a negative id is passed over and the
    // search goes on.
    for (const auto& package : g_extensions.packages) {
        if (package == nullptr)
            continue;
        const CExtensionFunction* function = package->FindFunction(name);
        if (function != nullptr && function->id >= 0)
            return function->id;
    }
    return -1;
}

bool Extension_CallFunction(int32_t id, int32_t argc, RValue* args, RValue* result)
{
    // Extension_FunctionKind checks the bounds, so an id outside the tables counts as no function
    // and nothing is called.
    const int32_t kind = Extension_FunctionKind(id);
    if (kind == kNoFunction)
        return false;
    if (kind == kLibraryFunction)
        DLL_Call(g_extensions.libraryIndexes[size_t(id)], argc, args, result);
    return true;
}

int32_t Extension_HighestId()
{
    return g_extensions.highestId;
}

int32_t Extension_FunctionKind(int32_t id)
{
    return id >= 0 && size_t(id) < g_extensions.kinds.size() ? g_extensions.kinds[size_t(id)] : kNoFunction;
}

int32_t Extension_LibraryIndex(int32_t id)
{
    return id >= 0 && size_t(id) < g_extensions.libraryIndexes.size() ? g_extensions.libraryIndexes[size_t(id)] : -1;
}

void Extension_Reset()
{
    // Assigning a fresh state destroys every package and empties both tables, putting highestId
    // back to 0.
    g_extensions = ExtensionState{};
}

void Extension_DeleteLibraries()
{
    // The extension tables go first, then every DLL entry; DLL_Reset leaves the libraries loaded.
    Extension_Reset();
    DLL_Reset();
}

void Extension_GlobalObjectCallback(CInstance*) {}
