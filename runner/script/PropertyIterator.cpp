#include "runner/script/PropertyIterator.h"

#include <cstdio>
#include <cstring>

#include "runner/core/Value.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableMap.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ScriptArray.h"
#include "runner/script/ScriptFunction.h"
#include "runner/script/ScriptObject.h"

namespace {

constexpr int32_t kNameCapacity = 1024;

}  // namespace

CPropertyIterator::CPropertyIterator(VXObjectBase* object, uint32_t mask) : m_object(object), m_mask(mask)
{
    if (object == nullptr || object->m_variables == nullptr)
        m_state = kDone;
}

CPropertyIterator::~CPropertyIterator() { delete m_inner; }

bool CPropertyIterator::Step(char* name, int32_t nameCapacity, RValue* value)
{
    Value_SetUnset(value);
    if (m_state == kNamed) {
        int32_t key = 0;
        CVariableMap* map = m_object->m_variables;
        if (map != nullptr) {
            if (CVariableMap::Entry* entry = map->GetNext(&m_index, &key)) {
                const char* text = Variable_GetName(nullptr, VARSCOPE_INSTANCE, key + VARIABLE_ID_BASE);
                std::snprintf(name, size_t(nameCapacity), "%s", text != nullptr ? text : "");
                // The reserved slots hold the prototype object and the
                // element store: never names of their own.
                if (key > 1)
                    *value = *entry->value;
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
            std::snprintf(name, size_t(nameCapacity), "%d", index);
            if (const RValue* element = JS_ElementSlot(store, uint32_t(index)))
                *value = *element;
            return true;
        }
        m_state = kDone;
    }
    return false;
}

bool CPropertyIterator::Visible(const char* name, const RValue* value) const
{
    if (Value_Kind(value) == VALUE_UNSET)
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
            if (m_inner->Next(out))
                return true;
            delete m_inner;
            m_inner = nullptr;
            m_walkPrototypes = false;
            return false;
        }
        RValue value;
        if (!Step(name, kNameCapacity, &value))
            continue;
        const bool visible = Visible(name, &value);
        Value_Release(&value);
        if (!visible || (m_root != nullptr && Shadowed(name)))
            continue;
        Value_Release(out);
        Value_SetString(out, name);
        return true;
    }
}
