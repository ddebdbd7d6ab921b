/*
 * Serializes a script object's enumerable properties as JSON. The text form appends to the
 * writer's output; the tree form builds a json-c object. Both forms call the shared walk's `Enter`
 * before reading members and `Leave` afterwards. When `Enter` refuses the object, the result is an
 * empty object: "{ }" as text, or an empty json-c object.
 */
#include "runner/script/ScriptObjectJson.h"

#include <json-c/json.h>

#include <string>
#include <unordered_set>

#include "runner/core/ScriptRuntime.h"
#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/script/PropertyIterator.h"
#include "runner/script/ScriptErrors.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"
#include "runner/script/ScriptPrototypes.h"
#include "runner/support/JsonEncode.h"

bool JS_JsonWriteObject(JsonTextWriter& writer, VXObjectBase* object)
{
    // Element names could meet a property of the same name: json-c would
    // keep one, so keys are checked when there are elements.
    VXObjectBase* store = JS_ElementStore(object);
    // Duplicate keys are possible only when element names can meet named properties, so the set is
    // filled only for objects with a non-empty element store.
    const bool checkKeys = store != nullptr && store->m_slotCount > 0;
    std::unordered_set<std::string> seen;
    writer.out += '{';
    bool any = false;
    if (writer.Walk().Enter(object, true)) {
        CPropertyIterator names(object, PROPERTY_ENUMERABLE);
        char key[CPropertyIterator::kNameCapacity];
        // Most objects read their named properties as stored: the value is
        // then taken where the walk found it rather than looked up by name.
        const bool stored = JS_ReadsStoredProperties(object);
        bool done = true;
        while (!writer.Walk().failed && names.Next(key)) {
            std::string scratch;
            const char* safe = Json_SafeText(key, scratch);
            // A non-empty scratch buffer means `Json_SafeText` had to make a repaired copy of the
            // key. That case, like a repeated key, returns false so json-c decides.
            if (!scratch.empty() || (checkKeys && !seen.insert(safe).second)) {
                done = false;
                break;
            }
            RValue member;
            // `StoredOwnValue` may still give null for a name. That name then falls back to a full
            // chain lookup.
            if (const RValue* own = stored ? names.StoredOwnValue() : nullptr)
                JS_CopyStoredProperty(&member, own);
            else
                JS_GetProperty(object, &member, key);
            // The first member is preceded by a space and later ones by a comma, giving text like
            // { "a": 1, "b": 2 }.
            writer.out += any ? ", " : " ";
            any = true;
            writer.Quoted(safe);
            writer.out += ": ";
            done = writer.Value(&member);
            Value_Release(&member);
            if (!done)
                break;
        }
        if (!done)
            return false;
        writer.Walk().Leave();
    }
    writer.out += " }";
    return true;
}

// Unlike the text form, keys are neither checked for repair nor for repeats.
// `json_object_object_add` keeps one value per key, and members are always read through
// `JS_GetProperty`.
json_object* JS_JsonObjectTree(JsonWalk& walk, VXObjectBase* object)
{
    json_object* json = json_object_new_object();
    if (!walk.Enter(object, true))
        return json;
    CPropertyIterator names(object, PROPERTY_ENUMERABLE);
    char key[CPropertyIterator::kNameCapacity];
    while (!walk.failed && names.Next(key)) {
        RValue member;
        JS_GetProperty(object, &member, key);
        std::string scratch;
        json_object_object_add(json, Json_SafeText(key, scratch), Json_TreeOfValue(&member, walk));
        Value_Release(&member);
    }
    walk.Leave();
    return json;
}

bool JS_JsonThrowEncodeFailure(const char* message)
{
    // Before the standard objects exist there is no TypeError to throw, so false tells the caller
    // to handle the failure itself.
    if (!JS_RuntimeReady())
        return false;
    JS_ThrowTypeError(message);
    return true;
}
