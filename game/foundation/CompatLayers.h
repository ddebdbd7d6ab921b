#pragma once
// The room-layer calls of the compatibility scripts, answered by the
// engine's layer functions on the layer built-ins' target room: layers and
// their elements by id, tile elements and background elements. An id that
// names nothing reads as the layer built-ins read it (0, -1 or an empty
// list) and writes nothing.

#include <cstdint>
#include <vector>

struct CLayer;
struct CLayerTileElement;
struct LayerBackground;

namespace foundation::layers {

// Layer ids in drawing order (ascending depth); element ids of one layer in
// list order.
std::vector<int32_t> All();
std::vector<int32_t> Elements(int32_t layer);

CLayer* Find(int32_t layer);
// The element's kind (7 a tile, 1 a background), -1 for no element.
int32_t ElementType(int32_t element);
// The id of the layer holding the element, -1 for no element.
int32_t ElementLayer(int32_t element);

// A new layer at the depth; without a name it is called "_layer_" and its
// id in hexadecimal. Answers its id (-1 without a room).
int32_t Create(double depth, const char* name = nullptr);
void Destroy(int32_t layer);
double Depth(int32_t layer);
void SetDepth(int32_t layer, double depth);

CLayerTileElement* Tile(int32_t element);
// A visible tile element on the layer; its id, or -1 when the layer is
// not in the room.
int32_t TileCreate(int32_t layer, double x, double y, double sprite, double left, double top, double width,
                   double height);
void TileDestroy(int32_t element);

LayerBackground* Background(int32_t element);
int32_t BackgroundCreate(int32_t layer, double sprite);
// True when the element is a background element of that layer.
bool BackgroundExists(int32_t layer, int32_t element);

// Numbers as the layer built-ins take them: integers truncated toward zero.
int32_t ToInt(double x);

}  // namespace foundation::layers
