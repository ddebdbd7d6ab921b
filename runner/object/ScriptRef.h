#pragma once
// The object that represents a script function or method value.
//
// A script reference is never pooled: freeing one deletes it. The collector
// follows objects held in its two bound values (the method's self and its
// extra binding).

#include "runner/object/ObjectBase.h"

struct CCode;
using ScriptRefNativeFn = void (*)(RValue* result, VXObjectBase* self, VXObjectBase* other,
                                   int argumentCount, RValue* arguments);
using ScriptRefCallHook = void (*)(VXObjectBase* ref, RValue* result, VXObjectBase* self,
                                   int argumentCount, RValue* arguments);

class CScriptRef : public VXObjectBase {
public:
    // Object kind 3 with a table slot; its generation's slot range widened
    // while generational collection is on.
    CScriptRef(int32_t slotCount, uint32_t defaultKind);
    ~CScriptRef() override;

    CCode* m_code = nullptr;               // the script's code entry, or null
    ScriptRefNativeFn m_native = nullptr;  // a built-in implementation, or null
    RValue m_bound[2];                     // both start unset
    int32_t m_word = 0;
    ScriptRefCallHook m_callHook = nullptr;
    ScriptRefCallHook m_constructHook = nullptr;
};

// A new script reference, already in the table.
CScriptRef* CScriptRef_New(int32_t slotCount, uint32_t defaultKind);
