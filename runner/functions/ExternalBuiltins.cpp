/*
 * Backs the external-library built-ins (external_define*, external_call*, external_free) and
 * extension_get_string. external_define checks its argument count and limits, then passes library,
 * function, convention and per-argument kinds to DLL_Define. The numbered define forms go through
 * DefineFixed with the cdecl convention. The call forms pass an id returned by a define, plus the
 * values, to DLL_Call. Fixed forms pad short argument lists into a stack `spare` array through
 * Ds_PadArguments. Every argument kind collapses to 1 for the string code and 0 for anything else.
 */
#include "runner/functions/ExternalBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/net/ExternalLibrary.h"
#include "runner/support/DataStructures.h"
#include "runner/support/IniFile.h"

namespace external_builtins {

namespace {

// The kind code a script passes for a string; any other value is treated as a number.
constexpr int32_t kTyString = 1;
constexpr int32_t kDllCdecl = 0;
// The id, then up to 16 arguments.
constexpr int kMostArguments = DLL_MAX_ARGUMENTS + 1;

// A failed define (-1) shows a non-fatal error, and -1 is still answered.
void FinishDefine(RValue& result, int32_t id)
{
    if (id == -1)
        Error_Show("Error defining an external function.", false);
    Builtin_SetNumber(result, double(id));
}

// external_define<count>: library, function, `count` kinds when
// `kindsGiven`, result kind.
void DefineFixed(RValue& result, int argc, RValue* args, int32_t count, bool kindsGiven)
{
    // Room for library, function, result kind and up to 4 argument kinds.
    RValue spare[3 + 4];
    // Kinds are read only for counts 1 to 4. For example, count 2 expects 5 arguments, with the
    // result kind at index 4. Counts 5 to 8 expect 3 arguments, and their kinds stay 0.
    const int wanted = 3 + (kindsGiven ? count : 0);
    args = Ds_PadArguments(argc, args, wanted, spare);
    int32_t kinds[DLL_MAX_ARGUMENTS] = {};
    const char* library = VXGS(args, 0);
    const char* function = VXGS(args, 1);
    if (kindsGiven)
        for (int32_t i = 0; i < count; ++i)
            kinds[i] = VXGI32(args, 2 + i) == kTyString ? 1 : 0;
    // The result kind is always the last expected argument.
    const int32_t resultKind = VXGI32(args, wanted - 1) == kTyString ? 1 : 0;
    FinishDefine(result, DLL_Define(library, function, kDllCdecl, count, kinds, resultKind));
}

// external_call<count>: the id, then `count` arguments.
void CallFixed(RValue& result, int argc, RValue* args, int32_t count)
{
    // Room for the id and up to 8 arguments.
    RValue spare[1 + 8];
    args = Ds_PadArguments(argc, args, 1 + count, spare);
    // DLL_Call writes its answer straight into `result`.
    DLL_Call(VXGI32(args, 0), count, args + 1, &result);
}

}  // namespace

void F_ExternalDefine(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Preset so every early return answers -1.
    Builtin_SetNumber(result, -1.0);
    // The argument count must be exactly 5 + count; for example, count 2 needs 7 arguments. The
    // `argc < 5` test comes first, so args[4] is read only when it exists. A negative count always
    // fails here.
    if (argc < 5 || argc != 5 + VXGI32(args, 4)) {
        Error_Show("Wrong number of arguments to external_define()", false);
        return;
    }
    const char* library = VXGS(args, 0);
    const char* function = VXGS(args, 1);
    const int32_t convention = VXGI32(args, 2);
    const int32_t resultKind = VXGI32(args, 3) == kTyString ? 1 : 0;
    const int32_t count = VXGI32(args, 4);
    if (count > DLL_MAX_ARGUMENTS) {
        Error_Show("DLL functions can have at most 16 arguments", false);
        return;
    }
    int32_t kinds[DLL_MAX_ARGUMENTS] = {};
    bool numbersOnly = true;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = VXGI32(args, 5 + i);
        // Only a kind of exactly 0 counts as a number here, though any non-string kind is stored
        // as 0.
        numbersOnly = numbersOnly && kind == 0;
        kinds[i] = kind == kTyString ? 1 : 0;
    }
    // For example, 5 arguments with any kind other than 0 are refused.
    if (count > 4 && !numbersOnly) {
        Error_Show("DLL functions with more than 4 arguments cannot have string arguments", false);
        return;
    }
    FinishDefine(result, DLL_Define(library, function, convention, count, kinds, resultKind));
}

void F_ExternalDefine0(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { DefineFixed(r, argc, a, 0, false); }
void F_ExternalDefine1(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { DefineFixed(r, argc, a, 1, true); }
void F_ExternalDefine2(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { DefineFixed(r, argc, a, 2, true); }
void F_ExternalDefine3(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { DefineFixed(r, argc, a, 3, true); }
void F_ExternalDefine4(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { DefineFixed(r, argc, a, 4, true); }
void F_ExternalDefine5(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { DefineFixed(r, argc, a, 5, false); }
void F_ExternalDefine6(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { DefineFixed(r, argc, a, 6, false); }
void F_ExternalDefine7(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { DefineFixed(r, argc, a, 7, false); }
void F_ExternalDefine8(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { DefineFixed(r, argc, a, 8, false); }

void F_ExternalCall(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    const int32_t id = VXGI32(args, 0);
    // A negative id answers -1 without calling the library.
    if (id < 0) {
        Builtin_SetNumber(result, -1.0);
        return;
    }
    // No definition takes more than 16 arguments: refuse before copying.
    if (argc > kMostArguments) {
        MainConsole->Output("ERROR :: external_call :: %d arguments, at most 16 can be passed\n", argc - 1);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    // Room for at most 16 arguments plus one.
    RValue buffer[DLL_MAX_ARGUMENTS + 1];
    // argc may be 0 here, because the padding only covers the id read; that case passes no
    // arguments.
    const int count = argc > 0 ? argc - 1 : 0;
    for (int i = 0; i < count; ++i)
        buffer[i] = args[1 + i];
    RValue answer;
    DLL_Call(id, count, buffer, &answer);
    result = answer;
    // `answer` and each buffer entry are released once `result` holds the answer.
    Value_Release(&answer);
    for (int i = 0; i < count; ++i)
        Value_Release(&buffer[i]);
}

void F_ExternalCall0(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { CallFixed(r, argc, a, 0); }
void F_ExternalCall1(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { CallFixed(r, argc, a, 1); }
void F_ExternalCall2(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { CallFixed(r, argc, a, 2); }
void F_ExternalCall3(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { CallFixed(r, argc, a, 3); }
void F_ExternalCall4(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { CallFixed(r, argc, a, 4); }
void F_ExternalCall5(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { CallFixed(r, argc, a, 5); }
void F_ExternalCall6(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { CallFixed(r, argc, a, 6); }
void F_ExternalCall7(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { CallFixed(r, argc, a, 7); }
void F_ExternalCall8(RValue& r, CInstance*, CInstance*, int argc, RValue* a) { CallFixed(r, argc, a, 8); }

void F_ExternalFree(RValue&, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue spare[1];
    args = Ds_PadArguments(argc, args, 1, spare);
    const char* library = VXGS(args, 0);
    // A null or empty library name is ignored.
    if (library != nullptr && library[0] != 0)
        DLL_Free(library);
}

void F_ExtensionGetString(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    // Preset so every error path answers an empty string.
    Value_SetString(&result, "");
    if (argc != 2) {
        Error_Show("extension_get_string() - should be passed two parameters", false);
        return;
    }
    const char* extension = VXGS(args, 0);
    const char* option = VXGS(args, 1);
    const CIniFile* ini = IniFile_Options();
    // The lookup fails when there is no options file, no extension name, or no section with that
    // name.
    if (ini == nullptr || extension == nullptr || ini->FindSection(extension) == nullptr) {
        Error_Show("extension_get_string() - Extension not found, extension name not listed with options", false);
        return;
    }
    Value_SetString(&result, ini->ReadString(extension, option != nullptr ? option : "", "<none>"));
}

}  // namespace external_builtins
