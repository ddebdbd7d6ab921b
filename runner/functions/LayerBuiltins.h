#pragma once
// The room-layer built-in family: layers, background, sprite and tile
// elements, tilemaps and their cells, tile drawing, and instances on
// layers.

// Registers the whole family in its fixed order (the last group of
// start-up's registration).
void Layer_RegisterBuiltins();

// The family's parts, in the order the family registers them.
void LayerGeneral_RegisterBuiltins();
void LayerBackground_RegisterBuiltins();
void LayerSprite_RegisterBuiltins();
void LayerInstance_RegisterActivation();
// The tilemap rows before the two draw rows (TilemapBuiltins.cpp), the
// masks and frame after them, then the cell-word helpers
// (TileCellBuiltins.cpp).
void Tilemap_RegisterBuiltins();
void TileDraw_RegisterBuiltins();
void TilemapMask_RegisterBuiltins();
void TileCell_RegisterBuiltins();
void LayerTile_RegisterBuiltins();
void LayerInstance_RegisterLast();
