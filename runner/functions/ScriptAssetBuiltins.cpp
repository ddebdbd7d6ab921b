// The script built-ins (by index) and the asset lookups by name.
#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Constants.h"
#include "runner/core/Error.h"
#include "runner/core/RefString.h"
#include "runner/core/Script.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/functions/AssetLookup.h"
#include "runner/graphics/Shader.h"
#include "runner/data/FontTable.h"
#include "runner/data/Background.h"
#include "runner/data/GameHeader.h"
#include "runner/data/Path.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/TimeLine.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/room/RoomTable.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/SoundResources.h"
#include "runner/script/ScriptFunction.h"

namespace script_asset_builtins {
namespace {

using Args = RValue*;

// A script gets at most this many arguments through `script_execute`.
constexpr int kMostArguments = 15;

void F_ScriptExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Script_Exists(VXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_ScriptGetName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Script_GetName's answer goes straight into the string value with no null check, unlike
    // script_get_text.
    Value_SetString(&result, Script_GetName(VXGI32(args, 0)));
}

void F_ScriptGetText(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CScript* script = Script_GetByIndex(VXGI32(args, 0));
    // An unknown index gives a null text to Value_SetString.
    Value_SetString(&result, script != nullptr ? script->GetText() : nullptr);
}

void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argc, Args args)
{
    // With no arguments at all, the result is left untouched.
    if (argc < 1)
        return;
    // When script objects are enabled and argument 0 is a function object, that function is called
    // with the remaining arguments, with no 15-argument cap and no existence check.
    if (GameHeader.scriptObjects && Value_Kind(&args[0]) == VALUE_OBJECT && args[0].pObject != nullptr &&
        JS_IsFunctionObject(args[0].pObject)) {
        JS_CallValue(self, &result, &args[0], argc - 1, args + 1);
        return;
    }
    const int32_t index = VXGI32(args, 0);
    if (!Script_Exists(index)) {
        Error_Show("Trying to execute non-existing script.", false);
        return;
    }
    // At most kMostArguments follow the index; for example, argc 20 gives min(20, 16) - 1 = 15,
    // and argc 1 gives 0.
    const int count = (argc > kMostArguments + 1 ? kMostArguments + 1 : argc) - 1;
    // The forwarded arguments are copied into a fixed local array, and the script receives that
    // array with its count.
    RValue copies[kMostArguments];
    for (int i = 0; i < count; ++i)
        copies[i] = args[i + 1];
    const ScriptArguments arguments{copies, count};
    RValue local;
    // Cleared first so that only a failure raised during this script is reported below.
    Error_CodeFailed = false;
    Script_Perform(index, self, other, count, &local, &arguments);
    if (Error_CodeFailed && Error_Last != nullptr && Error_Last->text != nullptr)
        Error_Show(Error_Last->text, false);
    Value_Release(&result);
    result = local;
    Value_Release(&local);
}

void F_AssetGetIndex(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The previous result is released before Asset_GetIndex writes into it.
    Value_Release(&result);
    Asset_GetIndex(VXGS(args, 0), &result);
}

// The kind number of the first lookup that knows the name.
// The kinds are asked in this order; the first table holding the name wins.
int32_t AssetKindOf(const char* name)
{
    if (Object_FindByName(name) >= 0) return 0;
    if (Sprite_FindByName(name) >= 0) return 1;
    if (Sound_Find(name) >= 0 || Audio_Find(name) >= 0) return 2;
    if (Background_FindByName(name) >= 0) return 4;
    if (Path_FindByName(name) >= 0) return 5;
    if (Font_FindByName(name) >= 0) return 7;
    if (TimeLine_FindByName(name) >= 0) return 8;
    if (Script_Find(name) >= 0) return 6;
    if (Room_FindByName(name) >= 0) return 3;
    if (Shader_FindByName(name) >= 0) return 10;
    return -1;
}

void F_AssetGetType(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const char* name = VXGS(args, 0);
    // A missing name string answers -1 without searching.
    Builtin_SetNumber(result, name != nullptr ? double(AssetKindOf(name)) : -1.0);
}

}  // namespace
}  // namespace script_asset_builtins

void Resource_RegisterScriptBuiltins()
{
    using namespace script_asset_builtins;
    Function_Register("script_exists", F_ScriptExists, 1);
    Function_Register("script_get_name", F_ScriptGetName, 1);
    Function_Register("script_get_text", F_ScriptGetText, 1);
    // The -1 count goes with a handler that reads argc itself, as script_execute does.
    Function_Register("script_execute", F_ScriptExecute, -1);
}

void Resource_RegisterAssetBuiltins()
{
    using namespace script_asset_builtins;
    Function_Register("asset_get_index", F_AssetGetIndex, 1);
    Function_Register("asset_get_type", F_AssetGetType, 1);
}
