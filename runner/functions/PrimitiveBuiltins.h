#pragma once
// The built-ins of the 2-D shapes, clearing and custom primitives.

void Primitive_RegisterBuiltins();
