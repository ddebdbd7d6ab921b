#pragma once
// What the modal keyboard and gamepad menus (pause, options, quit) share
// around the container framework: the entries added in front of the
// container, the dimmed view behind them, the music ducked while they are
// open, the click of a confirmed entry and the pop it makes.

#include <cstdint>

class CInstance;

namespace menu {

// While the colour pre-processing runs, menu sprites are drawn into its
// surface on the GUI layer rather than in the room.
bool Preprocessing(CInstance* self, CInstance* other);
// The first entry's y offset: 0 on the desktop, 24 elsewhere.
double FirstEntryY(CInstance* self, CInstance* other);
// An element of `object` added to the container `self` at (0, `y`), drawn
// in front of it; answers its instance id.
int32_t AddEntry(CInstance* self, CInstance* other, int object, double y);
// Black over the whole view at 75 %.
void DimView(CInstance* self, CInstance* other);
// Music louder than half its gain plays at half pitch and 0.3 gain until
// the game runs again; without a music manager nothing happens.
void DuckMusic(CInstance* self, CInstance* other);
// The menu click (silent while sound effects are off).
void Click(CInstance* self, CInstance* other);
// The entry grows to 1.2 and eases back to its size in 0.35 s.
void Pop(CInstance* self, CInstance* other, int32_t element);

}  // namespace menu
