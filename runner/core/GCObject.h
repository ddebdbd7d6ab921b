#pragma once
// What every script object keeps for the layers that handle it without
// knowing the object runtime: the collector's record (its generation, mark
// and table slot), the object's kind and the text conversion's mark. The
// object base (runner/object/ObjectBase.h) builds every script object on
// it, so the value layer's write barrier, kind test and text form read it
// directly.

#include <cstdint>

#include "runner/core/ScriptRuntime.h"

// Object kinds.
enum : int32_t {
    OBJECT_KIND_PLAIN = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_SCRIPTREF = 3,
};

// Object flags (bits above 1 belong to the script object runtime).
constexpr uint32_t OBJECT_FLAG_EXTENSIBLE = 0x1;
constexpr uint32_t OBJECT_FLAG_DISPOSE_CALLED = 0x2;

// What the collector keeps on every script object. `VXObjectBase` is built
// on it (its only base), so a `VXObjectBase*` and its `CGCObject*` are the
// same address; `GC_Header` converts where only the name is known.
class CGCObject : public CInstanceBase {
public:
    uint32_t m_flags = OBJECT_FLAG_EXTENSIBLE;
    uint32_t m_markStamp = 0;      // collection count when last marked
    int32_t m_generation = 0;      // 0..3
    uint32_t m_creationStamp = 0;  // collection count when made
    int32_t m_tableSlot = -1;      // slot in ObjectSlotTable, -1 without
    int32_t m_objectKind = OBJECT_KIND_PLAIN;
    int32_t m_visitStamp = 0;      // text conversion's mark
};

inline CGCObject* GC_Header(VXObjectBase* object) { return reinterpret_cast<CGCObject*>(object); }
inline const CGCObject* GC_Header(const VXObjectBase* object)
{
    return reinterpret_cast<const CGCObject*>(object);
}
inline VXObjectBase* GC_Object(CGCObject* header) { return reinterpret_cast<VXObjectBase*>(header); }
