#include "runner/script/PropertyIterator.h"

#include <charconv>
#include <cstring>

#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"

namespace {

// The object an array, a Boolean or another wrapper keeps in slot 0, whose
// "constructor" is its owner; a function's prototype object has one too,
// but there it is the function's "prototype".
bool IsConstructorLink(VXObjectBase* owner, const RValue* value)
{
    if (owner->m_objectKind == OBJECT_KIND_SCRIPTREF || Value_Kind(value) != VALUE_OBJECT ||
        value->pObject == nullptr)
        return false;
    VXObjectBase* link = value->pObject;
    const int32_t slot = Variable_Slot_Find(link, "constructor");
    const RValue* constructor = slot >= 0 ? link->FindMapValue(slot) : nullptr;
    return constructor != nullptr && Value_Kind(constructor) == VALUE_OBJECT && constructor->pObject == owner;
}

}  // namespace

CPropertyIterator::CPropertyIterator(VXObjectBase* object, uint32_t mask) : m_object(object), m_mask(mask)
{
    if (object == nullptr || object->m_variables == nullptr)
        m_state = kDone;
}

CPropertyIterator::~CPropertyIterator() { delete m_inner; }

bool CPropertyIterator::Step(char* name, int32_t nameCapacity, const RValue** value)
{
    *value = nullptr;
    m_storedOwn = nullptr;
    if (m_state == kNamed) {
        int32_t key = 0;
        CVariableMap* map = m_object->m_variables;
        if (map != nullptr) {
            if (CVariableMap::Entry* entry = map->GetNext(&m_index, &key)) {
                const char* text = Variable_GetName(nullptr, VARSCOPE_INSTANCE, key + VARIABLE_ID_BASE);
                const size_t length = text != nullptr ? strnlen(text, size_t(nameCapacity) - 1) : 0;
                if (length > 0)
                    std::memcpy(name, text, length);
                name[length] = 0;
                // Slot 1 holds the element store, never a name of its own;
                // slot 0 is "prototype", but of an array or a wrapped
                // primitive it holds the runtime's link to the constructor.
                if (key > 1 || (key == 0 && !IsConstructorLink(m_object, entry->value)))
                    *value = entry->value;
                if (text != nullptr && text[length] == 0)
                    m_storedOwn = *value;
                return true;
            }
        }
        m_state = kElements;
        m_index = 0;
    }
    if (m_state == kElements) {
        VXObjectBase* store = JS_ElementStore(m_object);
        if (store != nullptr && m_index < store->m_slotCount) {
            const int32_t index = m_index++;
            *std::to_chars(name, name + nameCapacity - 1, index).ptr = 0;
            *value = JS_ElementSlot(store, uint32_t(index));
            return true;
        }
        m_state = kDone;
    }
    return false;
}

bool CPropertyIterator::Visible(const char* name, const RValue* value) const
{
    if (value == nullptr || Value_Kind(value) == VALUE_UNSET)
        return false;
    if ((m_mask & 1) != 0 && (value->flags & m_mask) == 0)
        return false;
    if (!m_includeInternal && std::strlen(name) > 2 && name[0] == '[' && name[1] == '[')
        return false;
    return true;
}

bool CPropertyIterator::Shadowed(const char* name) const
{
    RValue nearest;
    RValue here;
    JS_GetProperty(m_root, &nearest, name);
    JS_GetProperty(m_object, &here, name);
    const bool same = Value_Kind(&nearest) == Value_Kind(&here) && nearest.v64 == here.v64;
    Value_Release(&nearest);
    Value_Release(&here);
    return !same;
}

bool CPropertyIterator::Next(RValue* out)
{
    char name[kNameCapacity];
    if (!Next(name))
        return false;
    Value_Release(out);
    Value_SetString(out, name);
    return true;
}

bool CPropertyIterator::Next(char (&name)[kNameCapacity])
{
    for (;;) {
        if (m_state == kDone) {
            if (!m_walkPrototypes || m_object == nullptr || m_object->m_prototype == nullptr)
                return false;
            if (m_inner == nullptr) {
                m_inner = new CPropertyIterator(m_object->m_prototype, m_mask);
                m_inner->m_walkPrototypes = true;
                m_inner->m_includeInternal = m_includeInternal;
                m_inner->m_root = m_root != nullptr ? m_root : m_object;
            }
            if (m_inner->Next(name))
                return true;
            delete m_inner;
            m_inner = nullptr;
            m_walkPrototypes = false;
            return false;
        }
        // The stored value is looked at in place: a copy of an owning
        // value (the text of a String object, the compiled pattern of a
        // RegExp) would delete what it points to when released.
        const RValue* value = nullptr;
        if (!Step(name, kNameCapacity, &value))
            continue;
        if (!Visible(name, value) || (m_root != nullptr && Shadowed(name)))
            continue;
        return true;
    }
}
