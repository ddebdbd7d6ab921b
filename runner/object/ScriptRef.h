#pragma once
// The object that represents a script function or method value.
//
// A script reference is never pooled: freeing one deletes it. The collector
// follows objects held in its two bound values (the method's self and its
// extra binding).

#include "runner/object/ObjectBase.h"

struct CCode;
class CScript;
class CScriptRef;
using ScriptRefNativeFn = void (*)(RValue* result, VXObjectBase* self, VXObjectBase* other,
                                   int argumentCount, RValue* arguments);
// [[HasInstance]]: 1 when `value` is an instance, 0 when not, 2 when the
// function has no prototype object to look for.
using ScriptRefHasInstanceFn = int (*)(CScriptRef* function, const RValue* value);

class CScriptRef : public VXObjectBase {
public:
    // Object kind 3 with a table slot; its generation's slot range widened
    // while generational collection is on.
    CScriptRef(int32_t slotCount, uint32_t defaultKind);
    ~CScriptRef() override;

    CCode* m_code = nullptr;               // the script's code entry, or null
    CScript* m_script = nullptr;           // the script whose code is the body, or null
    ScriptRefNativeFn m_native = nullptr;  // a built-in implementation, or null
    // [0]: the scope of its calls (the creating frame's locals); [1]: the
    // bound this. Both start unset.
    RValue m_bound[2];
    ScriptRefHasInstanceFn m_hasInstance = nullptr;
    ScriptRefNativeFn m_construct = nullptr;
};

// A new script reference, already in the table.
CScriptRef* CScriptRef_New(int32_t slotCount, uint32_t defaultKind);
