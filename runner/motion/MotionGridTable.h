#pragma once
// The table of motion-planning grids that scripts address by index, and
// the operations the mp_grid built-ins call. A new grid takes the first
// empty slot, else the table grows by one; a destroyed grid leaves its slot
// empty. Every operation on an index that is negative, past the table or
// names an empty slot does nothing (and answers as noted). Grids are not
// tied to rooms; they live until destroyed or shut-down. One search queue
// serves every grid and keeps its size between searches. Main thread only.

#include <cstdint>

class CGrid;
class CInstance;

// The new grid's index; -1, making nothing, for a size that
// `MotionGrid_SizeFits` refuses.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                      int32_t cellHeight);
void MPGrid_Destroy(int32_t index);
void MPGrid_ClearAll(int32_t index);
void MPGrid_AddCell(int32_t index, int32_t column, int32_t row);
void MPGrid_ClearCell(int32_t index, int32_t column, int32_t row);
// -1 outside the grid or for a missing grid.
int32_t MPGrid_GetCell(int32_t index, int32_t column, int32_t row);
void MPGrid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MPGrid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MPGrid_AddInstances(int32_t index, CInstance* instance, bool precise);
// False for a missing grid or path; see `CGrid::FindPath`.
bool MPGrid_Path(int32_t index, int32_t path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
void MPGrid_Draw(int32_t index);
// Copies every cell into the ds_grid of the same size; a missing grid or
// ds_grid and a size difference are reported (non-fatal) instead.
void MPGrid_ToDsGrid(int32_t index, int32_t dsGrid);
// Non-empty slots (the resource counts of the debug report).
int32_t MPGrid_CountUsed();
// Shut-down: every grid, the table and the search queue's memory.
void MPGrid_FreeAll();

// The grid of an index; null when it names none.
CGrid* MPGrid_Get(int32_t index);
