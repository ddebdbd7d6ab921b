#pragma once
// The row of tiles a platform controller owns (plain, fire and spike
// platforms alike): a left end tile, n centre tiles and a right end tile,
// 11, then 10 pixels apart, held left to right in the controller's `mTiles`.
// The controller's x and y are those of its left tile.

#include <cstdint>

class CInstance;

namespace platform_row {

// The three tile objects of one kind of row.
struct TileKinds {
    int32_t left, centre, right;
};

// Creates the row at the controller's position with `centres` centre
// tiles (none when 0 or fewer), sets `platformWidth` to 22 + 10 n and names
// the controller in every tile's `mPlatform`.
void Build(CInstance* self, CInstance* other, double centres, const TileKinds& kinds);

// Puts every tile that still exists at its place in the row.
void Lay(CInstance* self);

enum class Ceiling { kClear, kTouched, kNoLeftTile };
// Whether the left tile, at its own position, meets the ceiling spikes.
Ceiling Test(CInstance* self, CInstance* other);

// Destroys every tile of the row that still exists, in order (their Destroy
// events run).
void DestroyTiles(CInstance* self, CInstance* other);

// A row that broke at the ceiling: the ceiling spikes flash (before the
// tiles go) and the break sound plays at a pitch drawn for this platform
// (after them).
void FlashCeiling();
void PlayBreak(CInstance* self, CInstance* other);

// The number of elements of `mTiles` (0 while it is noone) and the tile of
// element i, or null when that instance no longer exists.
int32_t Count(CInstance* self, CInstance* other);
CInstance* Tile(CInstance* self, CInstance* other, int32_t i);

// The instance of a live id, or null for noone and destroyed instances.
CInstance* Live(CInstance* self, CInstance* other, double id);

}  // namespace platform_row
