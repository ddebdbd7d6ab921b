#include "runner/room/Tilemap.h"

// Answers for tilemaps, whose Parts come later: a tilemap element draws nothing.
void Tilemap_Draw(const GraphicsRect&, CLayer*, CLayerElement*) {}
