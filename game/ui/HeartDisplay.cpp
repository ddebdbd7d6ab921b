/*
 * Round counts copied from the advert manager become a centred row of heart slots. Faded heart
 * instances mark the rounds already played, the container draws full hearts for the rest, and a
 * counter instance beneath shows how many are left. The container takes its own copies of the
 * counts once, in its create event, and hands them to the counter; nothing in this file refreshes
 * them afterwards. Its step watches for the cycle to be used up while a room transition is under
 * way. Its destroy event removes the faded hearts and the counters along with it.
 */
#include "game/ui/HeartDisplay.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/ui/HudText.h"

GAME_BUILTIN(draw_sprite)
GAME_BUILTIN(draw_text)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// kSpacing is the gap between heart centres and kCounterBelow is how far under the row the counter
// text sits, both in room units.
constexpr double kSpacing = 16;
constexpr double kCounterBelow = 16;
constexpr double kFadedAlpha = 0.4;
// The container and the faded hearts share this depth, so full and faded hearts sit on the same
// layer.
constexpr double kDepth = -10002;

double Rounds(CInstance* self) { return game::Get(self, gv::mRoundCount).Real(); }
double MaxRounds(CInstance* self) { return game::Get(self, gv::mMaxRounds).Real(); }
// This is one heart fewer than the cycle length and never negative: a 4-round cycle gives 3
// hearts, and a cycle of 0 or 1 gives none.
int Hearts(CInstance* self) { return std::max(0, int(MaxRounds(self) - 1)); }

// Centres the row on the container's x. With 3 hearts the offsets are (i - 1) * 16, so i = 0, 1
// and 2 land at x-16, x and x+16.
double HeartX(CInstance* self, int i)
{
    return game::Get(self, bv::x).Real() + (i - (Hearts(self) - 1) / 2.0) * kSpacing;
}

// True once the rounds played reach one less than the cycle length, for example 3 rounds of a
// 4-round cycle.
bool CycleUsedUp(CInstance* self) { return !game::Less(Rounds(self), MaxRounds(self) - 1); }

}  // namespace

RValue& kwl_Script_show_hearts(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    if (!game::Exists(self, other, obj::o_HeartContainer))
        game::Run(kwl_Script_instance_create, self, other,
                  {game::Run(kwl_Script_get_screencenter_x, self, other),
                   game::Run(kwl_Script_get_screencenter_y, self, other), obj::o_HeartContainer});
    return game::Return(result, 0);
}

// Without an advert manager there is no cycle to show.
void kwl_Object_o_HeartContainer_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Exists(self, other, obj::o_AdManager)) {
        game::Call(bi::instance_destroy, self, other);
        return;
    }
    game::Set(self, gv::mRoundCount, game::GetOf(obj::o_AdManager, gv::mRoundCount));
    game::Set(self, gv::mMaxRounds, game::GetOf(obj::o_AdManager, gv::mMaxRounds));
    game::Set(self, gv::mActivated, 0);
    game::Set(self, bv::depth, kDepth);
    const double top = game::Get(self, bv::y).Real();
    // The count is clamped both ways: a negative count fades nothing, and a count past the row
    // fades every heart. Draw starts its full hearts at the same index, so faded and full hearts
    // never overlap.
    const int faded = std::min(Hearts(self), std::max(0, int(Rounds(self))));
    for (int i = 0; i < faded; ++i)
        game::Run(kwl_Script_instance_create, self, other, {HeartX(self, i), top, obj::o_FadedHeart});
    const game::Value counter = game::Run(kwl_Script_instance_create, self, other,
                                          {game::Get(self, bv::x), top + kCounterBelow, obj::o_HeartCounter});
    game::SetOf(counter.Int(), gv::mRoundCount, Rounds(self));
    game::SetOf(counter.Int(), gv::mMaxRounds, MaxRounds(self));
}

void kwl_Object_o_HeartContainer_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Faded hearts and counters are separate instances, so they are removed here through
    // game::With on each of the two object types.
    for (const int object : {obj::o_FadedHeart, obj::o_HeartCounter})
        game::With(object, self, other, [](CInstance* gone, CInstance*) { game::Call(bi::instance_destroy, gone, gone); });
}

void kwl_Object_o_HeartContainer_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // mActivated makes this fire once per container. The loading message needs both a used-up
    // cycle and an existing transition-out instance.
    if (game::Get(self, gv::mActivated).Bool() || !CycleUsedUp(self) ||
        !game::Exists(self, other, obj::o_TransitionOut))
        return;
    game::Set(self, gv::mActivated, 1);
    game::Run(kwl_Script_instance_create, self, other,
              {game::Run(kwl_Script_get_screencenter_x, self, other),
               game::Run(kwl_Script_get_screencenter_y, self, other), obj::o_AdLoadingMessage});
}

// The full hearts; the faded ones draw themselves.
void kwl_Object_o_HeartContainer_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int hearts = Hearts(self);
    const double top = game::Get(self, bv::y).Real();
    for (int i = std::max(0, int(Rounds(self))); i < hearts; ++i)
        game::Call(bi::draw_sprite, self, other, {spr::s_Heart, 0, HeartX(self, i), top});
}

void kwl_Object_o_HeartContainer_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_FadedHeart_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_alpha, kFadedAlpha);
    game::Set(self, bv::depth, kDepth);
}

void kwl_Object_o_FadedHeart_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_HeartCounter_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    hud::SetFont(self, other, fnt::fnt_small, hud::kAlignCentre);
    // Rounds left before the advert, floored at 0: a 4-round cycle with 1 round played shows 2,
    // matching the two full hearts.
    const double left = std::max(0.0, MaxRounds(self) - 1 - Rounds(self));
    game::Call(bi::draw_text, self, other,
               {game::Get(self, bv::x), game::Get(self, bv::y), game::Call(bi::string, self, other, {left})});
}

void kwl_Object_o_HeartCounter_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
