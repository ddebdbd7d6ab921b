/*
 * Create makes a list; each step appends the frame rate rounded from delta_time and drops the
 * oldest entry once there are more than 30; Draw GUI writes every entry at the left edge, one row
 * every 12 pixels down.
 */
#include "game/foundation/DebugDisplay.h"

#include "game/GameApi.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text)
GAME_BUILTIN(ds_list_add)
GAME_BUILTIN(ds_list_create)
GAME_BUILTIN(ds_list_delete)
GAME_BUILTIN(ds_list_find_value)
GAME_BUILTIN(ds_list_size)
GAME_BUILTIN(round)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(delta_time)

namespace {

constexpr double kKept = 30;
constexpr double kLineHeight = 12;
constexpr double kLeft = 5;

}  // namespace

void kwl_Object_o_Debug_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mFPSes, game::Call(bi::ds_list_create, self, self));
}

void kwl_Object_o_Debug_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // delta_time is in microseconds: 16667 gives about 0.0167 seconds and a rounded rate of 60.
    const double seconds = game::Get(self, bv::delta_time).Real() / 1000000;
    // The first step, or a clock that did not move, has no rate to show.
    if (!(seconds > 0))
        return;
    const game::Value fps = game::Call(bi::round, self, self, {1 / seconds});
    const game::Value list = game::Get(self, gv::mFPSes);
    game::Call(bi::ds_list_add, self, self, {list, fps});
    // Deleting index 0 as the size reaches 31 keeps the list at 30 entries at most.
    if (game::Greater(game::Call(bi::ds_list_size, self, self, {list}).Real(), kKept))
        game::Call(bi::ds_list_delete, self, self, {list, 0});
}

void kwl_Object_o_Debug_Draw_64(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Font -1 and alignment 0 select the default font and left alignment.
    game::Call(bi::draw_set_font, self, self, {-1});
    game::Call(bi::draw_set_halign, self, self, {0});
    const game::Value list = game::Get(self, gv::mFPSes);
    // The size is read again on every pass; row i is drawn at y = 12 × i, so the 30th row lands at
    // y 348.
    for (double i = 0; game::Less(i, game::Call(bi::ds_list_size, self, self, {list}).Real()); ++i)
        game::Call(bi::draw_text, self, self, {kLeft, i * kLineHeight, game::Call(bi::string, self, self, {game::Call(bi::ds_list_find_value, self, self, {list, i})})});
}

void kwl_Object_o_Debug_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
