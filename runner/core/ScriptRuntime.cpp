#include "runner/core/ScriptRuntime.h"

// The `JS_*` calls of the narrow interface are the script object runtime's
// (runner/script/); this file keeps the size new objects are made with.

namespace {
int32_t g_instanceSlotCount = 0;
}  // namespace

int32_t ScriptRuntime_InstanceSlotCount() { return g_instanceSlotCount; }
void ScriptRuntime_SetInstanceSlotCount(int32_t count) { g_instanceSlotCount = count > 0 ? count : 0; }
