#include "runner/room/Tilemap.h"

// Answers for tilemaps, still to be built: a tilemap element draws nothing.
void Tilemap_Draw(const GraphicsRect&, CLayer*, CLayerElement*) {}
