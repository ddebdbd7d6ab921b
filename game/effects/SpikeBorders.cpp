/*
 * Three scrolling rows of spike tiles, one per border object, built on shared Create, Step and
 * Draw helpers that each take the row's Border. Create places the row startOffset px outside the
 * screen and starts a tween that brings mOffset to 0 after a delay. Step moves the row's scroll
 * offset back by 15 px per second of game time. Draw tiles the sprite from the scroll offset to
 * the screen's far edge, pushed outward by mOffset, and wraps the scroll offset by one tile.
 */
#include "game/effects/SpikeBorders.h"

#include <cmath>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/tween/TweenScripts.h"

GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(sprite_get_height)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

constexpr double kScrollSpeed = 15;  // px per second of game time
constexpr double kTileAlpha = 0.4;
constexpr double kSlideDelay = 0.75;  // seconds
constexpr double kSlideTime = 0.35;
constexpr int kWhite = 16777215;
constexpr int kModeOnce = 0;

enum class Edge { Bottom, Left, Right };

struct Border {
    Edge edge;
    double depth;
    double startOffset;  // px outside the screen at creation
    int tile;
};

// The bottom row sits at depth 10, drawn over the side rows at depth 20, and starts 100 px out;
// the side rows start 200 px out.
const Border kBottom{Edge::Bottom, 10, 100, spr::spr_391};
const Border kLeft{Edge::Left, 20, 200, spr::spr_392};
const Border kRight{Edge::Right, 20, 200, spr::spr_393};

// The scroll offset runs along the edge: x for the bottom row, y for the
// side rows.
const CodeVariableRef& Scroll(const Border& border) { return border.edge == Edge::Bottom ? gv::mOffsetX : gv::mOffsetY; }

void Create(CInstance* self, CInstance* other, const Border& border)
{
    game::Set(self, Scroll(border), 0);
    game::Set(self, gv::mOffset, border.startOffset);
    game::Set(self, bv::depth, border.depth);
    // The tween targets this instance's mOffset through the mOffset__ script, eased, played once,
    // after a 0.75 s delay over 0.35 s, from the start offset to 0: the row is in place 1.1 s
    // after creation.
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::mOffset__, scr::EaseOutCubic, kModeOnce, true, kSlideDelay, kSlideTime,
               game::Get(self, gv::mOffset), 0});
    // Only the side rows keep their sprite in sprite_index; Draw takes the bottom row's sprite
    // from kBottom instead.
    if (border.edge != Edge::Bottom)
        game::Set(self, bv::sprite_index, border.tile);
}

void Step(CInstance* self, const Border& border)
{
    // Here the offset only ever decreases; Draw, not Step, brings it back by one tile.
    game::Set(self, Scroll(border), game::Get(self, Scroll(border)).Real() - game::Global(gv::dt).Real() * kScrollSpeed);
}

// Enough tiles from the first to pass the screen's far edge; once a whole
// tile has scrolled off, the row steps back by one, keeping the offset in
// (-size, 0] and the pattern seamless.
void Draw(CInstance* self, CInstance* other, const Border& border)
{
    const bool bottom = border.edge == Edge::Bottom;
    const game::Value sprite = bottom ? game::Value(border.tile) : game::Get(self, bv::sprite_index);
    // The bottom row tiles along x and needs the sprite's width; the side rows tile along y and
    // need its height.
    const double size = game::Call(bottom ? bi::sprite_get_width : bi::sprite_get_height, self, other, {sprite}).Real();
    if (!(size > 0))
        return;  // no such sprite: nothing to tile, and no endless row
    const double scroll = game::Get(self, Scroll(border)).Real();
    const double offset = game::Get(self, gv::mOffset).Real();
    // far is the coordinate the row must reach: the screen's right edge for the bottom row, its
    // bottom edge for the sides.
    const double far = bottom ? game::Run(kwl_Script_get_screen_right, self, other).Real()
                              : game::Run(kwl_Script_get_screen_bottom, self, other).Real();
    double across = 0;
    switch (border.edge) {
    // across is the row's fixed coordinate: a positive mOffset moves the bottom row down, the left
    // row left and the right row right, all away from the screen.
    case Edge::Bottom: across = game::Run(kwl_Script_get_screen_bottom, self, other).Real() + offset; break;
    case Edge::Left: across = game::Run(kwl_Script_get_screen_left, self, other).Real() - offset; break;
    case Edge::Right: across = game::Run(kwl_Script_get_screen_right, self, other).Real() + offset; break;
    }
    // Example: far 569, scroll -10 and 32 px tiles give ceil(579 / 32) = 19 tiles, the last
    // starting at 566, so the row covers the edge.
    const double count = std::ceil((far - scroll) / size);
    for (double i = 0; i < count; ++i) {
        const double along = scroll + i * size;
        game::Call(bi::draw_sprite_ext, self, other,
                   {sprite, 0, bottom ? along : across, bottom ? across : along, 1, 1, 0, kWhite, kTileAlpha});
    }
    // The wrap comes after drawing: with 32 px tiles a scroll of -33 becomes -1 for the next
    // frame, which shows the same pattern.
    if (!game::Greater(scroll, -size))
        game::Set(self, Scroll(border), scroll + size);
}

}  // namespace

// Each object's events pass its own Border to the shared helpers; the Step events drop other,
// which Step does not use.
void kwl_Object_o_SpikyBG_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Create(self, other, kBottom);
}

void kwl_Object_o_SpikyBG_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Step(self, kBottom);
}

void kwl_Object_o_SpikyBG_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Draw(self, other, kBottom);
}

void kwl_Object_o_SpikyBG_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_VerticalSpikyLeftBG_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Create(self, other, kLeft);
}

void kwl_Object_o_VerticalSpikyLeftBG_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Step(self, kLeft);
}

void kwl_Object_o_VerticalSpikyLeftBG_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Draw(self, other, kLeft);
}

void kwl_Object_o_VerticalSpikyLeftBG_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_VerticalSpikyRightBG_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Create(self, other, kRight);
}

void kwl_Object_o_VerticalSpikyRightBG_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Step(self, kRight);
}

void kwl_Object_o_VerticalSpikyRightBG_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Draw(self, other, kRight);
}

void kwl_Object_o_VerticalSpikyRightBG_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
