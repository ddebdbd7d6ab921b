/*
 * Loads native libraries, finds named functions in them and calls those functions through libffi
 * with script values. DLL_Define gets candidate paths from ExternalLibrary_Candidates and reuses a
 * module that another entry already holds for the same path. It looks the symbol up under its
 * plain or decorated name, prepares a fixed call description and appends an entry to g_functions,
 * whose position is the index callers keep. DLL_Call converts each argument to a double or a
 * pointer by the entry's flags and converts the answer back. DLL_Free unloads by path and nulls
 * the module of each matching entry, which DLL_Call then treats as disabled.
 */
#include "runner/net/ExternalLibrary.h"

#include <dlfcn.h>
#include <ffi.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/core/Console.h"
#include "runner/core/Value.h"
#include "runner/support/AsyncRequest.h"
#include "runner/net/ExternalLibraryPath.h"
#include "runner/core/CommandLineOptions.h"
#include "runner/support/DSMap.h"

namespace {

// One defined function; cif keeps a pointer to this entry's types array, so both must live as long
// as the entry.
struct DLLFunctionEntry {
    std::string libraryPath;
    void* module = nullptr;
    std::string functionName;
    void* address = nullptr;
    int32_t convention = 0;  // 1 when found only under the decorated name
    int32_t argumentCount = 0;
    int32_t argumentKinds[DLL_MAX_ARGUMENTS] = {};
    int32_t resultKind = 0;
    // The prepared native call: the shape never changes after definition.
    ffi_cif cif{};
    ffi_type* types[DLL_MAX_ARGUMENTS] = {};
};

// Entries are held by pointer, so each cif's pointer into its own types array stays valid as the
// vector grows.
std::vector<std::unique_ptr<DLLFunctionEntry>> g_functions;

// The module some entry already holds for `path`: the last such entry's.
void* LoadedModule(const std::string& path)
{
    void* module = nullptr;
    for (const auto& entry : g_functions)
        if (entry->libraryPath == path)
            module = entry->module;
    return module;
}

// Loads the first candidate that loads (or is loaded); its path goes to
// `path`. No change of working directory: a library finds what it needs
// through its own run path.
void* LoadLibrary(const char* library, std::string* path, bool* loadedNow)
{
    const std::vector<std::string> candidates = ExternalLibrary_Candidates(library);
    *loadedNow = false;
    // Every candidate is checked against the modules already held before any is opened, so a
    // library held under its second candidate is not opened again under the first.
    for (const std::string& candidate : candidates) {
        if (void* module = LoadedModule(candidate)) {
            *path = candidate;
            return module;
        }
    }
    *loadedNow = true;
    const char* error = "no such library";
    for (const std::string& candidate : candidates) {
        // RTLD_NOW resolves every symbol at once, so a missing dependency fails here rather than
        // at call time; RTLD_LOCAL keeps the library's symbols from serving later loads.
        if (void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            *path = candidate;
            return module;
        }
        // Only the last candidate's dlerror text reaches the log; with no candidates at all the
        // log says no such library.
        error = dlerror();
    }
    OutputConsole->Output("dlopen failed for %s: %s\n", library != nullptr ? library : "", error);
    return nullptr;
}

bool PrepareCall(DLLFunctionEntry* entry)
{
    for (int32_t i = 0; i < entry->argumentCount; ++i)
        entry->types[i] = entry->argumentKinds[i] != 0 ? &ffi_type_pointer : &ffi_type_double;
    ffi_type* result = entry->resultKind != 0 ? &ffi_type_pointer : &ffi_type_double;
    return ffi_prep_cif(&entry->cif, FFI_DEFAULT_ABI, unsigned(entry->argumentCount), result, entry->types) == FFI_OK;
}

void RegisterCallbacks(void* address)
{
    using Register = void (*)(void*, void*, void*, void*);
    // The address is called as a function of four pointers, receiving the event poster and the
    // three DS map builders in that order.
    auto registerCallbacks = reinterpret_cast<Register>(address);
    registerCallbacks(reinterpret_cast<void*>(&Async_PostEvent), reinterpret_cast<void*>(&DsMap_CreateWithEntries),
                      reinterpret_cast<void*>(&DsMap_InsertReal), reinterpret_cast<void*>(&DsMap_InsertString));
}

double NumberArgument(const RValue* value)
{
    // Bools are read from val like numbers, and both integer kinds widen to double.
    switch (Value_Kind(value)) {
    case VALUE_NUMBER:
    case VALUE_BOOL:
        return value->val;
    case VALUE_INT32:
        return double(value->v32);
    case VALUE_INT64:
        return double(value->v64);
    default:
        return 0.0;  // a string is not parsed
    }
}

const void* TextArgument(const RValue* value)
{
    switch (Value_Kind(value)) {
    case VALUE_PTR:
        return value->ptr;
    case VALUE_STRING:
        // For a string, its text pointer goes straight to the library.
        return Value_GetCString(value);
    default:
        return nullptr;
    }
}

void SetNumber(RValue* result, double number)
{
    // Releasing first drops whatever the result held, such as a string, before it becomes a
    // number.
    Value_Release(result);
    result->val = number;
    result->kind = VALUE_NUMBER;
}

}  // namespace

int32_t DLL_Define(const char* library, const char* function, int32_t /*convention*/, int32_t argc,
                   const int32_t* kinds, int32_t resultKind)
{
    const char* name = function != nullptr ? function : "";
    // These checks run before the library is touched, so a refused definition loads nothing; with
    // argc 5 and one string flag the third check refuses it.
    if (argc > DLL_MAX_ARGUMENTS) {
        MainConsole->Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n", name,
                            argc);
        return -1;
    }
    if (argc < 0 || name[0] == 0) {
        MainConsole->Output("ERROR :: DLL_Define :: function %s has a bad parameter count %d\n", name, argc);
        return -1;
    }
    bool strings = false;
    for (int32_t i = 0; i < argc; ++i)
        strings = strings || kinds[i] != 0;
    if (argc > 4 && strings) {
        MainConsole->Output(
            "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n", name);
        return -1;
    }
    std::string path;
    bool loadedNow = false;
    void* module = LoadLibrary(library, &path, &loadedNow);
    if (module == nullptr)
        return -1;
    auto entry = std::make_unique<DLLFunctionEntry>();
    entry->libraryPath = path;
    entry->module = module;
    entry->functionName = name;
    // dlerror is cleared so that a stale message from an earlier call cannot be mistaken for this
    // lookup's.
    dlerror();
    entry->address = dlsym(module, name);
    if (entry->address == nullptr) {
        int32_t bytes = 0;
        // The decorated suffix adds 4 per string and 8 per number, so two numbers and a string
        // give _name@20.
        for (int32_t i = 0; i < argc; ++i)
            bytes += kinds[i] != 0 ? 4 : 8;
        // Appended piece by piece: GCC 12 takes "_" + std::string as an
        // overlapping copy in release builds.
        std::string decorated = "_";
        decorated += name;
        decorated += '@';
        decorated += std::to_string(bytes);
        entry->address = dlsym(module, decorated.c_str());
        // convention records that the plain name was not found; it is set even when the decorated
        // lookup fails too, and then the entry is discarded just below.
        entry->convention = 1;
    }
    if (entry->address == nullptr) {
        MainConsole->Output("ERROR :: DLL_Define :: function %s not found in %s\n", name, path.c_str());
        // No entry holds it, so no free could reach it: unload it now.
        if (loadedNow)
            dlclose(module);
        return -1;
    }
    entry->argumentCount = argc;
    for (int32_t i = 0; i < argc; ++i)
        entry->argumentKinds[i] = kinds[i] != 0 ? 1 : 0;
    entry->resultKind = resultKind != 0 ? 1 : 0;
    if (!PrepareCall(entry.get()))
        return -1;
    void* address = entry->address;
    g_functions.push_back(std::move(entry));
    // The callbacks are handed over only after the entry is stored, and any name containing
    // RegisterCallbacks qualifies, not only an exact match.
    if (strstr(name, "RegisterCallbacks") != nullptr)
        RegisterCallbacks(address);
    // Indexes run from 0 to DLL_Count() - 1 and never move, since entries are only appended until
    // DLL_Reset.
    return int32_t(g_functions.size()) - 1;
}

void DLL_Call(int32_t index, int32_t argc, const RValue* args, RValue* result)
{
    // The result becomes the real 0 first, so every early return below leaves that answer.
    SetNumber(result, 0.0);
    if (index < 0 || index >= int32_t(g_functions.size()))
        return;
    DLLFunctionEntry& entry = *g_functions[size_t(index)];
    if (argc != entry.argumentCount) {
        MainConsole->Output("ERROR :: DLL_Call :: function %s takes %d arguments, called with %d\n",
                            entry.functionName.c_str(), entry.argumentCount, argc);
        return;
    }
    // A freed library leaves its entry in place with a null module; the extensions option turns
    // every call off.
    if (entry.module == nullptr || CommandLine_Options.extensions)
        return;
    double reals[DLL_MAX_ARGUMENTS];
    const void* texts[DLL_MAX_ARGUMENTS];
    void* slots[DLL_MAX_ARGUMENTS];
    // libffi takes a pointer to each argument's value, so each slot points into reals or texts;
    // for a string the slot points at the pointer itself.
    for (int32_t i = 0; i < argc; ++i) {
        if (entry.argumentKinds[i] != 0) {
            texts[i] = TextArgument(&args[i]);
            slots[i] = &texts[i];
        } else {
            reals[i] = NumberArgument(&args[i]);
            slots[i] = &reals[i];
        }
    }
    if (entry.resultKind != 0) {
        const char* text = nullptr;
        // libffi writes the returned pointer into text, and a null pointer becomes the empty
        // string.
        ffi_call(&entry.cif, FFI_FN(entry.address), &text, slots);
        Value_SetString(result, text != nullptr ? text : "");
        return;
    }
    double number = 0.0;
    ffi_call(&entry.cif, FFI_FN(entry.address), &number, slots);
    SetNumber(result, number);
}

void DLL_Free(const char* library)
{
    if (library == nullptr || library[0] == 0)
        return;
    // The caller's exact string is tried after the candidates, so an entry whose stored path is
    // spelled that way is found too.
    std::vector<std::string> paths = ExternalLibrary_Candidates(library);
    paths.push_back(library);
    for (const std::string& path : paths) {
        bool freed = false;
        for (const auto& entry : g_functions) {
            if (entry->libraryPath != path || entry->module == nullptr)
                continue;
            // Only the first live entry of a path calls dlclose, and the rest just have their
            // module nulled, so each path's module is closed once.
            if (!freed)
                dlclose(entry->module);
            freed = true;
            entry->module = nullptr;
        }
    }
}

int32_t DLL_Count()
{
    return int32_t(g_functions.size());
}

void DLL_Reset()
{
    // Entries are destroyed without dlclose, so modules stay loaded, and indexes handed out
    // earlier now make DLL_Call answer 0.
    g_functions.clear();
}
