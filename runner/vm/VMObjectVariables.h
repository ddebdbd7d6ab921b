#pragma once
// Variables of script objects that byte code reaches through a value on
// the stack: scope -9 (a property of the object a value holds) and scope
// -10 (a property named by a key value). Each answers false when a script
// exception was thrown and the instruction is to push nothing.

#include <cstdint>

struct RValue;
struct VMFrame;

// Scope -9: the property of slot `id` - 100000 along the prototype chain,
// getters called; `result` becomes undefined when there is none.
bool VM_ReadPropertyOf(VMFrame* frame, const RValue* container, int32_t id, RValue* result);
// Scope -10 on an object: the property named by the key's text.
bool VM_ReadKeyedProperty(VMFrame* frame, const RValue* container, const RValue* key, int32_t id, RValue* result);
// Stores for both scopes (`key` null for -9).
bool VM_WritePropertyOf(VMFrame* frame, const RValue* container, const RValue* key, int32_t id,
                        const RValue* value);
// Deletes for both scopes; `result` becomes the delete's bool.
bool VM_DeletePropertyOf(VMFrame* frame, const RValue* container, const RValue* key, int32_t id, RValue* result);
