#pragma once
// Property descriptors as script objects ({value, writable, get, set,
// enumerable, configurable}) and the property values the object model
// keeps (the value, or an accessor object, with the attributes as flags).

struct RValue;

// `out` becomes a new descriptor object for the property value `property`,
// or undefined when it is absent or holds undefined.
void JS_FromPropertyDescriptor(RValue* out, const RValue* property);
// `out` becomes the property value a descriptor object asks for. 0 done;
// 1 when `descriptor` is no object or mixes data and accessor members, or
// names a getter or setter that is neither callable nor undefined.
int JS_ToPropertyDescriptor(RValue* out, const RValue* descriptor);
