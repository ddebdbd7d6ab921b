#pragma once
// Free tiles of the older engine on room layers: a tile is a tile element
// and its depth is the depth of the layer holding it. Every call walks the
// current room's layers; nothing is kept between calls.

struct RValue;
class CInstance;

// (background, left, top, width, height, x, y, depth) a tile on the first
// layer of that depth (made when there is none); answers its id.
RValue& kwl_Script_tile_add(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (tile) removes it; answers 0.
RValue& kwl_Script_tile_delete(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// () the number of tiles on all layers.
RValue& kwl_Script_tile_get_count(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (n) the n-th tile counting from 0 over all layers in order, or -1.
RValue& kwl_Script_tile_get_id(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (tile) the depth of its layer.
RValue& kwl_Script_tile_get_depth(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_tile_get_x(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_tile_get_y(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (tile) left or top of its region; 0 when it has none.
RValue& kwl_Script_tile_get_left(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_tile_get_top(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (depth, x, y) the first tile on a layer of that depth covering the
// point, or -1. A tile covers its left and top edges, not its right and
// bottom ones; a mirrored tile covers the area on the other side.
RValue& kwl_Script_tile_layer_find(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (depth, dx, dy) moves every tile on layers of that depth; answers 0.
RValue& kwl_Script_tile_layer_shift(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (tile, value) answer what the tile setter answers.
RValue& kwl_Script_tile_set_alpha(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_tile_set_blend(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (tile, x, y), (tile, left, top, width, height), (tile, xscale, yscale):
// answer 0.
RValue& kwl_Script_tile_set_position(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_tile_set_region(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
RValue& kwl_Script_tile_set_scale(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
