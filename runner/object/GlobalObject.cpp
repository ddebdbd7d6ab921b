/*
 * Creates and frees the global object: an instance of no object (index -1) sized for the global
 * scope. It is set as the variable layer's global object and, when asked, given to the collector
 * as a root with the collector's thread started.
 */
#include "runner/object/GlobalObject.h"

#include "runner/object/GarbageCollector.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/object/Instance.h"
#include "runner/object/VariableAccess.h"
#include "runner/object/VariableNames.h"

CInstance* GlobalObject_Create(int32_t slotCount, bool collectorRoot)
{
    // Instances are sized by the runtime's instance count; the global
    // object holds the larger of the two scopes.
    const int32_t instanceSlots = ScriptRuntime_InstanceSlotCount();
    // The constructor reads this count, so it is swapped in for this one call.
    ScriptRuntime_SetInstanceSlotCount(slotCount);
    auto* global = new CInstance(0.0f, 0.0f, 0, -1, false);
    ScriptRuntime_SetInstanceSlotCount(instanceSlots);
    if (collectorRoot) {
        GC_AdoptGlobalObject(global);
        GC_StartThread();
    }
    Variable_SetGlobalObject(global);
    return global;
}

void GlobalObject_Free(CInstance* global)
{
    if (global == nullptr)
        return;
    if (Variable_GlobalObject == global)
        Variable_SetGlobalObject(nullptr);
    GC_ForgetObject(global);
    delete global;
}
