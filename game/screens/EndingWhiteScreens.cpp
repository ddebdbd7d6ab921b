/*
 * Two white sprites that cover the play area bracket the ending. WhiteScreenIn fades from its
 * current image_alpha by 0.33 per game second. When the alpha reaches zero it destroys itself and
 * DropPlayerIn creates the player and queues the rest with instance_create_delayed. WhiteScreenOut
 * starts at alpha 0, rises by 0.33 per second of dt2, and uses mState as a one-shot flag for
 * creating the credits.
 */
#include "game/screens/EndingWhiteScreens.h"

#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/DelayedAction.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kDepth = -10;
constexpr double kFadeRate = 0.33;
constexpr double kPlayWidth = 180;
constexpr double kPlayHeight = 320;
constexpr double kWhite = 16777215;
constexpr double kPlayerAbove = 4;
constexpr int kLandSound = 8;
constexpr int kLandPriority = 50;
constexpr double kLandPitch = 0.8;
constexpr double kSmokeBelow = 4;
constexpr double kSmokeApart = 16;
constexpr int kDebrisChips = 20;
constexpr double kShowerAbove = 10;
constexpr double kCreditsMade = 1;

// One delayed creation: a position, an object, and the delay in seconds handed to
// instance_create_delayed.
struct Scheduled {
    double x, y;
    int32_t object;
    double delay;
};

double ScriptReal(int32_t script, CInstance* self, CInstance* other)
{
    return game::CallScript(script, self, other).Real();
}

// Draws spr_194 at the play area's top-left, scaled 180 by 320 and blended white at the instance's
// image_alpha.
void DrawWhite(CInstance* self, CInstance* other)
{
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_194, 0, ScriptReal(scr::get_gamespace_left, self, other),
                ScriptReal(scr::get_gamespace_top, self, other), kPlayWidth, kPlayHeight, 0, kWhite,
                game::Get(self, bv::image_alpha)});
}

// The player lands at the top of the play area; the rest of the ending
// follows from here in game time.
void DropPlayerIn(CInstance* self, CInstance* other)
{
    const double cx = ScriptReal(scr::get_screencenter_x, self, other);
    const double top = ScriptReal(scr::get_gamespace_top, self, other);
    const int32_t player = game::Run(kwl_Script_instance_create, self, other, {cx, top - kPlayerAbove, obj::o_Player}).Int();
    game::CallScript(scr::play_audio, self, other, {kLandSound, kLandPriority, false, kLandPitch});
    for (const double dx : {0.0, -kSmokeApart, kSmokeApart})
        game::CallScript(scr::spawn_smoke, self, other, {cx + dx, top + kSmokeBelow});
    // The debris starts at the position read back from the new player rather than at the computed
    // spot.
    const game::Value px = game::GetOf(player, bv::x), py = game::GetOf(player, bv::y);
    for (int i = 0; i < kDebrisChips; ++i)
        game::Run(kwl_Script_instance_create, self, other, {px, py, obj::o_Debris});

    // All delays count from this step: the lines appear at 2, 3.5 and 5 s, the spawner at 5 s just
    // above the play area, and the manager at 6 s. The manager's own timeout runs from its
    // creation.
    const Scheduled later[] = {
        {0, 50, obj::o_EndingText1, 2},
        {0, 80, obj::o_EndingText2, 3.5},
        {0, 120, obj::o_EndingText3, 5},
        {cx, top - kShowerAbove, obj::o_FallingCoinSpawner, 5},
        {0, 0, obj::o_EndingManager, 6},
    };
    for (const Scheduled& s : later)
        game::Run(kwl_Script_instance_create_delayed, self, other, {s.x, s.y, s.object, s.delay});
}

}  // namespace

void kwl_Object_o_WhiteScreenIn_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, kDepth);
}

void kwl_Object_o_WhiteScreenIn_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Create leaves image_alpha as it is, so from 1 the fade takes 1 / 0.33, about 3.03 s of game
    // time.
    const double alpha = game::Get(self, bv::image_alpha).Real() - game::Global(gv::dt).Real() * kFadeRate;
    game::Set(self, bv::image_alpha, alpha);
    // The code past this return runs in a single step, the first one in which alpha is at or below
    // zero, because the instance destroys itself there.
    if (alpha > 0)
        return;
    game::Call(bi::instance_destroy, self, other);
    DropPlayerIn(self, other);
}

void kwl_Object_o_WhiteScreenIn_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawWhite(self, other);
}

void kwl_Object_o_WhiteScreenIn_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_WhiteScreenOut_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, kDepth);
    game::Set(self, bv::image_alpha, 0);
    game::Set(self, gv::mState, 0);
}

void kwl_Object_o_WhiteScreenOut_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double alpha = game::Get(self, bv::image_alpha).Real() + game::Global(gv::dt2).Real() * kFadeRate;
    game::Set(self, bv::image_alpha, alpha);
    // Alpha keeps rising past 1, so this gate decides what happens. The credits are created once
    // the screen is white, but not while o_Credits exists and not after mState has become
    // kCreditsMade.
    if (alpha < 1 || game::Equal(game::Get(self, gv::mState), kCreditsMade) ||
        game::Call(bi::instance_exists, self, other, {obj::o_Credits}).Bool())
        return;
    game::Set(self, gv::mState, kCreditsMade);
    game::Run(kwl_Script_instance_create, self, other,
              {ScriptReal(scr::get_screencenter_x, self, other), ScriptReal(scr::get_gamespace_bottom, self, other),
               obj::o_Credits});
    game::CallScript(scr::save_data, self, other);
}

void kwl_Object_o_WhiteScreenOut_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawWhite(self, other);
}

void kwl_Object_o_WhiteScreenOut_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
