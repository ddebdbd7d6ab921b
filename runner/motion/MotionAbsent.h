#pragma once
// Motion planning as the rest of the engine calls it. The grids are not
// built yet: there is never a grid to free.

void Motion_FreeGrids();
