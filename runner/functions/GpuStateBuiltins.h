#pragma once
// The `gpu_get_*` / `gpu_set_*` built-ins over the render-state cache, the
// GPU state stack and its exchange with a script map, and the flush
// built-ins.

// Registers the group. The state built-ins exist only in the newer object
// model and the old alpha-blend switch only in the legacy one; the flush
// built-ins in both.
void GpuState_RegisterBuiltins(bool newObjectModel);
