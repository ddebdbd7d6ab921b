/*
 * Creation tags the object as a script reference, enters it in the slot table and tells the
 * collector. Destruction releases both bound values.
 */
#include "runner/object/ScriptRef.h"

#include "runner/core/ObjectSlotTable.h"

CScriptRef::CScriptRef(int32_t slotCount, uint32_t defaultKind) : VXObjectBase(slotCount, defaultKind)
{
    m_objectKind = OBJECT_KIND_SCRIPTREF;
    m_tableSlot = ObjectSlotTable_Add(this);
    GC_NoteNewSlot(this);
}

CScriptRef::~CScriptRef()
{
    Value_Release(&m_bound[0]);
    Value_Release(&m_bound[1]);
}

CScriptRef* CScriptRef_New(int32_t slotCount, uint32_t defaultKind) { return new CScriptRef(slotCount, defaultKind); }
