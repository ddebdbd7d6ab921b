#pragma once
// The older 3-D built-ins (`d3d_*`: drawing state, camera projections,
// world transforms, lights, primitives, shapes and models), registered only
// for data files of the older object model, and the draw-light built-ins
// that reach the same lights in the newer one.

void D3D_RegisterBuiltins(bool newObjectModel);

// The primitive, vertex and shape built-ins (D3DShapeBuiltins.cpp) and the
// model built-ins (D3DModelBuiltins.cpp), registered by the above.
void D3D_RegisterShapeBuiltins();
void D3D_RegisterModelBuiltins();
