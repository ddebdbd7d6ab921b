#pragma once
// The matrix, frustum and matrix-stack built-ins of scripts.

class MatrixStack;

// The scripts' matrix stack; it lives for the whole run and is not reset
// between rooms.
extern MatrixStack Graphics_MatrixStack;

// Registers the matrix builders and the frustum built-ins; with the newer
// object model also the six matrix-stack built-ins, resetting the stack's
// base entry to the identity.
void Matrix_RegisterBuiltins(bool newObjectModel);
