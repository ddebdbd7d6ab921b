/*
 * Runs o_Player's end step as its controller, through one CharacterController that every helper
 * shares. ReadInput fills the pressed flags, and ApplyPause may end the step there. Then come
 * direction, scroll following, the state machine, the speed-up check, the restart key and the
 * horizontal wrap, in that order. During a pause, image_speed drops to 0 once. When the pause
 * ends, it is restored from mImageSpeeds, keyed by the active sprite name.
 */
#include "game/player/PlayerEndStep.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/CharacterController.h"
#include "game/player/InputQueries.h"
#include "game/player/SpeedTrail.h"

GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(keyboard_check_pressed)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(view_camera)

namespace {

constexpr double kTrailStopBonus = 5;
constexpr double kPlayHalfWidth = 90;
constexpr double kPlayWidth = 180;
constexpr int kRestartKey = 82;  // R

void ReadInput(CInstance* self, CInstance* other, const CharacterController& c)
{
    game::Run(kwl_Script_get_player_keypress, self, other, {game::Get(self, gv::mPlayerIndex)});
    // With mIgnoreInput set the keypress script still runs, but every direction and jump flag it
    // wrote is cleared.
    if (!c.Flag(gv::mIgnoreInput))
        return;
    for (const CodeVariableRef* flag : {&gv::leftPressed, &gv::rightPressed, &gv::upPressed, &gv::downPressed,
                                        &gv::jumpPressed, &gv::jumpJustPressed})
        c.Put(*flag, 0);
}

// False when the player stays frozen for the pause and the step ends.
bool ApplyPause(CInstance* self, CInstance* other, const CharacterController& c)
{
    // Horizontal input is dropped on every paused step, even one where the step goes on.
    if (game::Global(gv::pause).Bool()) {
        c.Put(gv::rightPressed, 0);
        c.Put(gv::leftPressed, 0);
        // With an overall score of 0 or less, a pause does not freeze the player.
        if (!game::Greater(game::CallScript(scr::get_overall_score, self, other), 0))
            return true;
        // Only the first paused step freezes and carries on; later paused steps end here.
        if (c.Flag(gv::mInternalPaused))
            return false;
        c.Put(gv::mInternalPaused, 1);
        c.Put(bv::image_speed, 0);
        return true;
    }
    if (c.Flag(gv::mInternalPaused)) {
        // Reads the speed back from the map that create fills from kImageSpeeds.
        c.Put(bv::image_speed, game::Call(bi::ds_map_find_value, self, other,
                                          {game::Get(self, gv::mImageSpeeds), game::Get(self, gv::mActiveSpriteName)}));
        c.Put(gv::mInternalPaused, 0);
    }
    return true;
}

void FollowScroll(CInstance* self, CInstance* other, const CharacterController& c)
{
    c.Put(bv::y, c.Num(bv::y) + game::CallScript(scr::get_dY, self, other).Real());
    const int count = game::Get(self, gv::mTrailMaxCount).Int();
    // Each trail sample moves with the world as well, so the trail keeps its place relative to the
    // player.
    for (int i = 0; i < count; ++i)
        game::Set(self, gv::mTrailY,
                  game::Get(self, gv::mTrailY, i).Real() + game::CallScript(scr::get_dY, self, other).Real(), i);
}

void WatchRestart(CInstance* self, CInstance* other)
{
    if (!game::Call(bi::keyboard_check_pressed, self, other, {kRestartKey}).Bool())
        return;
    // A restart already on its way is not asked for twice.
    if (game::Call(bi::instance_exists, self, other, {obj::o_TransitionOut}).Bool())
        return;
    const game::Value transition = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut});
    // The transition is aimed at the current room, and the global pause freezes play meanwhile.
    game::SetOf(transition.Int(), gv::mTargetRoom, game::Get(self, bv::room));
    game::SetGlobal(gv::pause, 1);
}

void Wrap(CInstance* self, CInstance* other, const CharacterController& c)
{
    const double half =
        game::Call(bi::camera_get_view_width, self, other, {game::Get(self, bv::view_camera, 0)}).Real() / 2;
    const game::Value px = game::Get(self, bv::x);
    // With a view 360 wide, half is 180. Past 270, x moves back 180, and below 90 it moves forward
    // 180; exactly 270 or 90 stays put.
    if (game::Greater(px, half + kPlayHalfWidth))
        c.Put(bv::x, px.Real() - kPlayWidth);
    else if (game::Less(px, half - kPlayHalfWidth))
        c.Put(bv::x, px.Real() + kPlayWidth);
}

}  // namespace

void kwl_Object_o_Player_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const CharacterController c(self, other, player_state::Character::kPlayer);
    ReadInput(self, other, c);
    if (!ApplyPause(self, other, c))
        return;
    c.TakeDirection();
    FollowScroll(self, other, c);
    c.RunState();
    // A speed bonus under 5 ends the speed-up effect.
    if (game::Less(game::Get(self, gv::mAdditionalSpeed), kTrailStopBonus))
        game::Run(kwl_Script_stop_player_speedupfx, self, other);
    WatchRestart(self, other);
    Wrap(self, other, c);
}
