#pragma once
// The instance built-ins of the game group: creating, copying, changing,
// destroying, finding, counting, activating and deactivating instances,
// over the instance commands and the room's lists. The direct forms below
// are what compiled game code calls without the dispatcher; each behaves
// exactly as the built-in beside it. Main thread only.

#include <cstdint>

class CInstance;
struct RValue;

// instance_destroy: every live instance of the target gets its destroy and
// clean-up events once (with `performDestroyEvent`), or only its clean-up
// event, and is marked for removal.
void Instance_Destroy(CInstance* self, CInstance* other, int32_t target, bool performDestroyEvent);
// The target from the first argument (-1 without), the flag from the
// second (true without).
void Instance_DestroyFromArgs(CInstance* self, CInstance* other, int argc, RValue* args);
bool Instance_Exists(CInstance* self, CInstance* other, int32_t target);
int32_t Instance_Number(CInstance* self, CInstance* other, int32_t target);
// instance_activate_object.
void Instance_Activate(CInstance* self, CInstance* other, int32_t target);

// Appends the rows in registration order; `instance_create` only when the
// data file keeps the older object model.
void InstanceBuiltins_Register(bool newObjectModel);
