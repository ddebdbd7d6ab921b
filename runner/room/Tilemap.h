#pragma once
// Tilemaps as room drawing meets them: a layer's tilemap element drawn
// within the view. Main thread only.

struct CLayer;
struct CLayerElement;
struct GraphicsRect;

void Tilemap_Draw(const GraphicsRect& view, CLayer* layer, CLayerElement* element);
