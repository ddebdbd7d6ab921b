// The legacy tiles of a run-time room: an array kept in depth order,
// greatest depth first, that the legacy tile built-ins edit.
#include <utility>

#include "runner/core/MemoryManager.h"
#include "runner/room/Room.h"

namespace {

// The array grows by this many tiles each time it is full: capacity 0, then 10, then 20.
constexpr int32_t kTileGrowth = 10;

// The tile's rectangle, edges swapped when a scale is negative.
struct TileBox {
    float left, top, right, bottom;
};

TileBox BoxOf(const RoomTile& t)
{
    // Width times scale gives the far edge: x = 100, width 32, xscale -1 gives right 68, which the
    // swap turns into left 68, right 100.
    TileBox b{t.x, t.y, t.x + float(t.width) * t.xscale, t.y + float(t.height) * t.yscale};
    if (b.right < b.left)
        std::swap(b.left, b.right);
    if (b.bottom < b.top)
        std::swap(b.top, b.bottom);
    return b;
}

// Left and top inclusive, right and bottom exclusive.
bool TileContains(const RoomTile& t, float x, float y)
{
    const TileBox b = BoxOf(t);
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

}  // namespace

int32_t CRoom::AppendTile(const RoomTile& tile)
{
    if (tileCount >= tileCapacity) {
        int32_t capacity = tileCapacity + kTileGrowth;
        if (MemoryManager_ReallocPtr(tiles, uint32_t(capacity) * sizeof(RoomTile), __FILE__, __LINE__) == nullptr)
            return -1;
        tileCapacity = capacity;
    }
    tiles[tileCount] = tile;
    // The tile goes at the end; this method does not reorder by depth.
    return tileCount++;
}

int32_t CRoom::AddTile(const RoomTile& tile)
{
    int32_t at = AppendTile(tile);
    if (at >= 0)
        tiles[at].id = Room_NextTileId();
    return at;
}

int32_t CRoom::FindTile(int32_t id)
{
    // The last hit is tried first; the bound check is needed because deletes can shrink the array
    // below a cached index.
    if (lastTileFound >= 0 && lastTileFound < tileCount && tiles[lastTileFound].id == id)
        return lastTileFound;
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].id == id) {
            lastTileFound = i;
            return i;
        }
    }
    return -1;
}

int32_t CRoom::FindTileAt(float depth, float x, float y) const
{
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < tileCount; ++i) {
        const RoomTile& t = tiles[i];
        // Depth must match exactly, as a float comparison.
        if (t.depth != depth || !TileContains(t, x, y))
            continue;
        // From the centre of the ordered box, all in single precision.
        const TileBox b = BoxOf(t);
        float dx = (b.left + b.right) / 2.0f - x;
        float dy = (b.top + b.bottom) / 2.0f - y;
        float distance = dx * dx + dy * dy;
        // Squared distances are compared, and the strict less-than keeps the earlier index on a
        // tie.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void CRoom::DeleteTileAt(int32_t index)
{
    if (index < 0 || index >= tileCount)
        return;
    for (int32_t i = index; i + 1 < tileCount; ++i)
        tiles[i] = tiles[i + 1];
    --tileCount;
    // The indexes after the deleted tile moved down by one, so the cached hit is dropped.
    lastTileFound = -1;
    if (tileCount == 0)
        FreeTiles();
}

void CRoom::DeleteTilesAt(float depth, float x, float y)
{
    // Going from the end means each deletion shifts only tiles that were already checked.
    for (int32_t i = tileCount - 1; i >= 0; --i)
        if (tiles[i].depth == depth && TileContains(tiles[i], x, y))
            DeleteTileAt(i);
}

void CRoom::DeleteTileLayer(float depth)
{
    for (int32_t i = tileCount - 1; i >= 0; --i)
        if (tiles[i].depth == depth)
            DeleteTileAt(i);
}

void CRoom::ShowTileLayer(float depth)
{
    for (int32_t i = 0; i < tileCount; ++i)
        if (tiles[i].depth == depth)
            tiles[i].visible = true;
}

void CRoom::HideTileLayer(float depth)
{
    for (int32_t i = 0; i < tileCount; ++i)
        if (tiles[i].depth == depth)
            tiles[i].visible = false;
}

void CRoom::ShiftTileLayer(float depth, float dx, float dy)
{
    for (int32_t i = 0; i < tileCount; ++i) {
        if (tiles[i].depth == depth) {
            tiles[i].x += dx;
            tiles[i].y += dy;
        }
    }
}

void CRoom::SetTileDepth(float oldDepth, float newDepth)
{
    for (int32_t i = 0; i < tileCount; ++i)
        if (tiles[i].depth == oldDepth)
            tiles[i].depth = newDepth;
}

void CRoom::SortTiles()
{
    bool ordered = true;
    for (int32_t i = 1; i < tileCount && ordered; ++i)
        ordered = tiles[i - 1].depth >= tiles[i].depth;
    if (ordered)
        return;
    for (int32_t i = 1; i < tileCount; ++i) {
        RoomTile tile = tiles[i];
        int32_t j = i;
        // Insertion sort: the strict less-than stops at equal depths, so tiles of one depth keep
        // their relative order.
        while (j > 0 && tiles[j - 1].depth < tile.depth) {
            tiles[j] = tiles[j - 1];
            --j;
        }
        tiles[j] = tile;
    }
    lastTileFound = -1;
}
