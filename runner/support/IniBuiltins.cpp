/*
 * Implements the script ini_* functions on a single current INI file kept at file scope. Opening
 * from a saved file or from text first closes any open file. Closing saves the file, hands back
 * the saved text and destroys the file object. Each read, write and delete goes through `Current`,
 * which reports an error when no file is open. The read functions then fall back to their default
 * argument, and the other functions do nothing. The function table at the end is registered in one
 * call.
 */
#include "runner/support/IniBuiltins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/BuiltinResult.h"
#include "runner/core/BuiltinTable.h"
#include "runner/support/BuiltinArgs.h"
#include "runner/support/IniFile.h"

namespace {

// This holds the one open INI file; replacing or resetting it destroys the previous file object.
std::unique_ptr<CIniFile> g_current;

const char* kReadError = "Trying to read from undefined INI file";
const char* kWriteError = "Trying to write to undefined INI file";
const char* kChangeError = "Trying to change undefined INI file";


// The error text depends on the kind of access; callers must still check for a null result
// themselves.
CIniFile* Current(const char* error)
{
    if (g_current == nullptr)
        Error_Show(error, false);
    return g_current.get();
}

// A value as the engine prints it: a string unchanged, a whole number
// without decimals, another real with two.
std::string ValueText(const RValue* value)
{
    int32_t capacity = 64;
    char* start = static_cast<char*>(MemoryManager_Alloc(uint32_t(capacity), __FILE__, __LINE__, true));
    char* cursor = start;
    // The cursor, start and capacity are passed by address so the appender may replace the block.
    // The block freed afterwards is whatever `start` holds at that point.
    Value_AppendText(&cursor, &start, &capacity, value);
    std::string text = start;
    MemoryManager_Free(start);
    return text;
}

void F_IniOpen(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Ini_Open(VXGS(a.values, 0));
}

void F_IniOpenFromString(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    Ini_OpenFromString(VXGS(a.values, 0));
}

void F_IniClose(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // Returns the saved text, or an empty string when no file was open.
    Value_SetString(&result, Ini_Close().c_str());
}

void F_IniReadString(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    CIniFile* ini = Current(kReadError);
    if (ini == nullptr)
        return;
    const CIniKey* key = ini->FindKey(VXGS(a.values, 0), VXGS(a.values, 1));
    // A missing key answers the default as printed text; for example, a default of 3 gives "3".
    Value_SetString(&result, key != nullptr ? key->value.c_str() : ValueText(&a.values[2]).c_str());
}

void F_IniReadReal(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    // The default is read before the file check, so it is also the answer when no file is open.
    const double fallback = VXGR(a.values, 2);
    CIniFile* ini = Current(kReadError);
    if (ini == nullptr) {
        Builtin_SetNumber(result, fallback);
        return;
    }
    const CIniKey* key = ini->FindKey(VXGS(a.values, 0), VXGS(a.values, 1));
    // `atof` turns text that is not a number into 0.
    Builtin_SetNumber(result, key != nullptr ? std::atof(key->value.c_str()) : fallback);
}

void F_IniWriteString(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    if (CIniFile* ini = Current(kWriteError))
        ini->SetValue(VXGS(a.values, 0), VXGS(a.values, 1), VXGS(a.values, 2));
}

void F_IniWriteReal(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<3> a(argc, raw);
    CIniFile* ini = Current(kWriteError);
    if (ini == nullptr)
        return;
    char text[256];
    // `%f` always writes six decimals, so 2.5 is stored as "2.500000".
    std::snprintf(text, sizeof text, "%f", VXGR(a.values, 2));
    ini->SetValue(VXGS(a.values, 0), VXGS(a.values, 1), text);
}

void F_IniKeyExists(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    // Without an open file the result is left as it was.
    if (CIniFile* ini = Current(kReadError))
        Builtin_SetNumber(result, ini->FindKey(VXGS(a.values, 0), VXGS(a.values, 1)) != nullptr ? 1 : 0);
}

void F_IniSectionExists(RValue& result, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (CIniFile* ini = Current(kReadError))
        Builtin_SetNumber(result, ini->FindSection(VXGS(a.values, 0)) != nullptr ? 1 : 0);
}

void F_IniKeyDelete(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<2> a(argc, raw);
    if (CIniFile* ini = Current(kChangeError))
        ini->DeleteKey(VXGS(a.values, 0), VXGS(a.values, 1));
}

void F_IniSectionDelete(RValue&, CInstance*, CInstance*, int argc, RValue* raw)
{
    BuiltinArgs<1> a(argc, raw);
    if (CIniFile* ini = Current(kChangeError))
        ini->DeleteSection(VXGS(a.values, 0));
}

const BuiltinRegistration kIniBuiltins[] = {
    {"ini_open", F_IniOpen, 1},
    {"ini_open_from_string", F_IniOpenFromString, 1},
    {"ini_close", F_IniClose, 0},
    {"ini_read_string", F_IniReadString, 3},
    {"ini_read_real", F_IniReadReal, 3},
    {"ini_write_string", F_IniWriteString, 3},
    {"ini_write_real", F_IniWriteReal, 3},
    {"ini_key_exists", F_IniKeyExists, 2},
    {"ini_section_exists", F_IniSectionExists, 1},
    {"ini_key_delete", F_IniKeyDelete, 2},
    {"ini_section_delete", F_IniSectionDelete, 1},
};

}  // namespace

void Ini_Open(const char* name)
{
    // A null or empty name is ignored and leaves the current file open.
    if (name == nullptr || name[0] == '\0')
        return;
    Ini_Close();
    g_current.reset(CIniFile::OpenSaved(name));
}

void Ini_OpenFromString(const char* text)
{
    Ini_Close();
    // A fresh file is created even when the text is null, and the text is handed to `SetText` as
    // it is.
    g_current = std::make_unique<CIniFile>();
    g_current->SetText(text);
}

std::string Ini_Close()
{
    if (g_current == nullptr)
        return std::string();
    // The file is saved before it is destroyed, and its text becomes the result.
    std::string text = g_current->Save();
    g_current.reset();
    return text;
}

// Gives an empty string when no file is open.
std::string Ini_CurrentRefusal() { return g_current != nullptr ? g_current->Refusal() : std::string(); }

void Ini_RegisterFunctions() { Function_RegisterRecords(kIniBuiltins); }
