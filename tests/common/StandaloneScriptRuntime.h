#pragma once
// The script object runtime without a data file, for the programs that
// drive it directly (unit tests, fuzz targets, benchmarks): the name
// tables in the object runtime's mode with slots 0 and 1 reserved as a
// game file names them (slot 0 "prototype", slot 1 a name no script can
// spell), and the standard objects built. Stop frees every object and name
// again.

#include "runner/core/GCContext.h"
#include "runner/object/GarbageCollector.h"
#include "runner/core/ObjectSlotTable.h"
#include "runner/core/ScriptRuntime.h"
#include "runner/object/ObjectBase.h"
#include "runner/object/VariableNames.h"
#include "runner/script/ScriptPrototypes.h"

inline void StandaloneScript_Start()
{
    Variable_ResetNames();
    Variable_ConfigureNames(true, true);
    Variable_InitTables(0, 2, 0);
    Variable_DefineName("prototype", VARSCOPE_INSTANCE, 0);
    Variable_DefineName("\x01store", VARSCOPE_INSTANCE, 1);
    JS_BuildStandardObjects();
}

inline void StandaloneScript_Stop()
{
    ScriptRuntime_ForgetObjects();
    GC_FreeAll();
    VXObjectBase_DrainPool();
    GC_Reset();
    GCContext_Clear();
    ObjectSlotTable_Clear();
    Variable_ResetNames();
}
