/*
 * Builds script-side pieces the runtime exposes: the list of built-in variable names that belong
 * to the global scope, wrappers that turn C++ getter and setter functions into accessor objects,
 * the installation of those accessors on each instance, and a global "resource" object mapping
 * each asset's name to its index. Instance_AddBuiltinAccessors uses Variable_IsBuiltInGlobalName
 * to skip the global names and JS_CreateAccessor, through JS_WrapCppBuiltin, to wrap each
 * remaining built-in. JS_CreateResourceObject does nothing unless JS_BuildWantedStandardObjects
 * answers true and the global object exists.
 */
#include "runner/script/ResourceObject.h"

#include <string_view>

#include "runner/core/GCContext.h"
#include "runner/core/Script.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/data/Background.h"
#include "runner/data/FontTable.h"
#include "runner/data/Path.h"
#include "runner/data/SpriteTable.h"
#include "runner/object/TimeLine.h"
#include "runner/graphics/Shader.h"
#include "runner/object/Instance.h"
#include "runner/object/Object.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/room/RoomTable.h"
#include "runner/script/ScriptAccessors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/SoundResources.h"

namespace {

// Searched by a linear scan for an exact, case-sensitive match, so the order of entries does not
// matter and a name added anywhere is found.
constexpr std::string_view kBuiltInGlobalNames[] = {
    "application_surface", "argument", "argument0", "argument1", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument2", "argument3", "argument4", "argument5", "argument6",
    "argument7", "argument8", "argument9", "argument_count", "argument_relative", "async_load",
    "background_alpha", "background_blend", "background_color", "background_colour", "background_foreground",
    "background_height", "background_hspeed", "background_htiled", "background_index", "background_showcolor",
    "background_showcolour", "background_visible", "background_vspeed", "background_vtiled", "background_width",
    "background_x", "background_xscale", "background_y", "background_yscale", "browser_height", "browser_width",
    "caption_health", "caption_lives", "caption_score", "current_day", "current_hour", "current_minute",
    "current_month", "current_second", "current_time", "current_weekday", "current_year", "cursor_sprite",
    "debug_mode", "delta_time", "display_aa", "error_last", "error_occurred", "event_action", "event_number",
    "event_object", "event_type", "fps", "fps_real", "game_display_name", "game_id", "game_project_name",
    "game_save_id", "kilnworks_version", "health", "iap_data", "instance_count", "instance_id", "keyboard_key",
    "keyboard_lastchar", "keyboard_lastkey", "keyboard_string", "lives", "mouse_button", "mouse_lastbutton",
    "mouse_x", "mouse_y", "os_browser", "os_device", "os_type", "os_version", "pointer_invalid", "pointer_null",
    "program_directory", "room", "room_caption", "room_first", "room_height", "room_last", "room_persistent",
    "room_speed", "room_width", "score", "secure_mode", "show_health", "show_lives", "show_score",
    "temp_directory", "transition_color", "transition_kind", "transition_steps", "undefined", "view_angle",
    "view_current", "view_enabled", "view_hborder", "view_hport", "view_hspeed", "view_hview", "view_object",
    "view_surface_id", "view_camera", "view_vborder", "view_visible", "view_vspeed", "view_wport", "view_wview",
    "view_xport", "view_xview", "view_yport", "view_yview",
};

// Overwrites the value without releasing what it held; callers release first when the slot may
// hold something.
void HoldObjectIn(RValue* value, VXObjectBase* object)
{
    value->kind = VALUE_OBJECT;
    value->pObject = object;
    value->flags = 0;
}

// One asset kind's existing names with their indexes; a later kind's add
// replaces an earlier kind's value of the same name.
template <typename Exists, typename Name>
void AddAssets(VXObjectBase* resource, int32_t count, Exists exists, Name name)
{
    // Indexes run from 0 to count-1; missing assets and null or empty names are skipped, and each
    // name becomes an enumerable number property equal to its index, e.g. a sprite at index 3
    // gives a property of its name with value 3.
    for (int32_t i = 0; i < count; ++i) {
        if (!exists(i))
            continue;
        const char* text = name(i);
        if (text != nullptr && text[0] != '\0')
            resource->AddReal(text, double(i), PROPERTY_ENUMERABLE);
    }
}

const char* ShaderName(int32_t index)
{
    // A missing shader gives null, which AddAssets skips.
    const GraphicsShader* shader = Shader_Get(index);
    return shader != nullptr ? shader->source.name.c_str() : nullptr;
}

VXObjectBase* MakeResourceObject()
{
    VXObjectBase* resource = JS_NewPlainObject();
    GCContextScope owner(resource);
    // The order of kinds decides which index wins when two kinds share a name: the later one, so a
    // room overrides an object of the same name and a shader overrides every earlier kind.
    AddAssets(resource, Object_Count, Object_Exists, Object_GetName);
    AddAssets(resource, Sprite_Count(), Sprite_Exists, Sprite_GetName);
    AddAssets(resource, Sound_GetCount(), Sound_Exists, Sound_GetName);
    AddAssets(resource, Audio_GetAssetCount(), Audio_Exists, Audio_GetAssetName);
    AddAssets(resource, Background_Count(), Background_Exists, Background_GetName);
    AddAssets(resource, Path_Count(), Path_Exists, Path_GetName);
    AddAssets(resource, Font_Count(), Font_Exists, Font_GetName);
    AddAssets(resource, TimeLine_Count(), TimeLine_Exists, TimeLine_GetName);
    AddAssets(resource, Script_GetCount(), Script_Exists, Script_GetName);
    AddAssets(resource, Room_Count(), Room_Exists, Room_GetName);
    AddAssets(resource, Shader_Count(), Shader_Exists, ShaderName);
    return resource;
}

void NewObjectResult(RValue* result, VXObjectBase* object)
{
    // Releases what result held before storing the new object in it.
    Value_Release(result);
    HoldObjectIn(result, object);
}

}  // namespace

bool Variable_IsBuiltInGlobalName(const char* name)
{
    // Null is never a built-in global name.
    if (name == nullptr)
        return false;
    const std::string_view text(name);
    for (std::string_view entry : kBuiltInGlobalNames)
        if (entry == text)
            return true;
    return false;
}

void JS_ConstructPlainObject(RValue* result, VXObjectBase*, VXObjectBase*, int, RValue*)
{
    NewObjectResult(result, JS_NewPlainObject());
}

CScriptRef* JS_WrapCppBuiltin(void* entry, int32_t length)
{
    // The function built here constructs plain objects and carries the C++ entry point as a
    // pointer property named [[Call_Cpp_Builtin]]; `length` is passed on as given, 0 for getters
    // and 1 for setters in JS_CreateAccessor.
    CScriptRef* function = JS_NewBuiltinFunction(nullptr, length, JS_ConstructPlainObject);
    RValue pointer;
    pointer.kind = VALUE_PTR;
    pointer.ptr = entry;
    pointer.flags = 0;
    JS_AddProperty(function, "[[Call_Cpp_Builtin]]", &pointer, 0);
    return function;
}

VXObjectBase* JS_CreateAccessor(BuiltinVariableGetter getter, BuiltinVariableSetter setter)
{
    using AnyFunction = void (*)();
    // Each function pointer is cast through a plain function-pointer type before becoming void*; a
    // null getter or setter leaves that side of the accessor null.
    CScriptRef* get = getter != nullptr
                          ? JS_WrapCppBuiltin(reinterpret_cast<void*>(reinterpret_cast<AnyFunction>(getter)), 0)
                          : nullptr;
    CScriptRef* set = setter != nullptr
                          ? JS_WrapCppBuiltin(reinterpret_cast<void*>(reinterpret_cast<AnyFunction>(setter)), 1)
                          : nullptr;
    return JS_NewAccessorObject(get, set);
}

VXObjectBase* JS_CreateNativeAccessor(ScriptRefNativeFn getter, ScriptRefNativeFn setter)
{
    // Native script functions need no pointer property, so they are made into builtin functions
    // directly, both sides with length 0.
    return JS_NewAccessorObject(getter != nullptr ? JS_NewBuiltinFunction(getter, 0) : nullptr,
                                setter != nullptr ? JS_NewBuiltinFunction(setter, 0) : nullptr);
}

void Instance_AddBuiltinAccessors(CInstance* instance)
{
    // Does nothing until the script runtime is ready, so instances made before then get no
    // accessors or hooks here.
    if (!JS_RuntimeReady())
        return;
    // Seen as an object, an instance has its variables as properties: the
    // default hooks let the object functions and [[Put]] find them, and the
    // accessors below among them.
    instance->m_getOwnHook = JS_DefaultGetOwnProperty;
    instance->m_defineHook = JS_DefaultDefineOwnProperty;
    instance->m_deleteHook = JS_DefaultDeleteProperty;
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) {
        const BuiltinVariable* variable = Variable_BuiltIn_Get(i);
        // Built-ins listed as global names are skipped, so only the other built-in variables get
        // an accessor on the instance.
        if (variable == nullptr || Variable_IsBuiltInGlobalName(variable->name))
            continue;
        // Stored past the extensible test: the engine's own variables come
        // with every instance.
        GCContextScope owner(instance);
        RValue* place = instance->GetVarByName(variable->name);
        // A variable for which the instance gives no slot is skipped.
        if (place == nullptr)
            continue;
        // The slot's old value is released before the accessor replaces it, and the write barrier
        // records that the instance now refers to the new accessor object.
        Value_Release(place);
        HoldObjectIn(place, JS_CreateAccessor(variable->getter, variable->setter));
        place->flags = PROPERTY_ENUMERABLE;
        GC_WriteBarrier(instance, place->pObject);
    }
}

void JS_CreateResourceObject()
{
    if (!JS_BuildWantedStandardObjects() || Variable_GlobalObject == nullptr)
        return;
    Variable_GlobalObject->AddObject("resource", MakeResourceObject(), PROPERTY_ENUMERABLE);
}
