/*
 * Decides the player's contacts with hazards. Most tests are place_meeting at an instance's own
 * position against an object or an instance id. Spike platforms and stomped enemies are told
 * through user event 0, performed on each instance of the target with player_with::Each.
 * do_player_collision_with_all_enemies first moves mHitbox onto the caller, defers to the boss
 * scripts while a boss exists, then asks do_player_enemy_collision about each enemy kind, where a
 * stomp repositions and bounces the player through Stomp.
 */
#include "game/player/HazardCollisions.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/BossCollisions.h"
#include "game/player/CharacterState.h"
#include "game/player/PlayerStates.h"
#include "game/foundation/WithEach.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(place_meeting)
GAME_BUILTIN(instance_place)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(object_is_ancestor)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(yprevious)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(bbox_left)
GAME_BUILTIN_VARIABLE(bbox_right)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(bbox_bottom)

namespace {

constexpr int32_t kNone = -4;
// event_perform's pair for user event 0: the runtime files user events under "other" events, with
// user event 0 as number 10.
constexpr int kEventOther = 7;
constexpr int kUserEvent0 = 10;
// Negative is upward; it is scaled by mBounceModifier, so a modifier of 1.2 gives -150.
constexpr double kStompBounce = -125;
// Stomp tolerance in pixels, written to the player's maxOffset before the height test in
// do_player_enemy_collision.
constexpr double kStompTolerance = 9;
constexpr double kFlyEnemy2Tolerance = 10;
constexpr double kHitFxScale = 0.5;

// target may be an object index or an instance id; do_player_fireorb_collision passes the player's
// id.
bool MeetsAt(CInstance* self, CInstance* other, int32_t target)
{
    return game::Call(bi::place_meeting, self, other,
                      {game::Get(self, bv::x), game::Get(self, bv::y), target})
        .Bool();
}

void PerformUserEvent0(int32_t target)
{
    // There is no self or other to act for, and the lambda always returns true, so every instance
    // of target is visited.
    player_with::Each(nullptr, nullptr, target, [](CInstance* self, CInstance* other) {
        game::Call(bi::event_perform, self, other, {kEventOther, kUserEvent0});
        return true;
    });
}

// The stomp: the player on top of the victim, thrown up; the victim hit.
double Stomp(CInstance* player, CInstance* other, CInstance* victim, double height)
{
    // height is the bbox height of the instance touched, which for o_FlyEnemy2 is its hit box,
    // while victim is the enemy the hit box targets.
    game::Set(player, bv::y, game::Get(victim, bv::y).Real() - height);
    game::Set(player, gv::mCurrSpeedY, kStompBounce * game::Get(player, gv::mBounceModifier).Real());
    // Centre of the victim's bounding box, where the hit effect appears at half scale.
    const double cx = (game::Get(victim, bv::bbox_left).Real() + game::Get(victim, bv::bbox_right).Real()) / 2;
    const double cy = (game::Get(victim, bv::bbox_top).Real() + game::Get(victim, bv::bbox_bottom).Real()) / 2;
    PerformUserEvent0(game::Get(victim, bv::id).Int());
    game::CallScript(scr::get_hitfx_from_pool, player, other, {kHitFxScale, cx, cy});
    game::CallScript(scr::camera_shake, player, other, {0.0045, 0.15, true});
    game::Run(kwl_Script_change_state, player, other, {player_state::kIdle});
    game::CallScript(scr::update_achievements, player, other, {0});
    // 1 is the "stomped" answer of do_player_enemy_collision.
    return 1;
}

}  // namespace

RValue& kwl_Script_setup_spikes(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    const game::Value spikes = game::Run(kwl_Script_instance_create, self, other,
                                         {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_PlatformSpikes});
    // The new instance's id is used for every SetOf below; the script answers instance_create's
    // own value.
    const int32_t id = spikes.Int();
    game::SetOf(id, bv::depth, 2);
    game::SetOf(id, gv::mDownSprite, game::Arg(argc, args, 0));
    game::SetOf(id, gv::mUpSprite, game::Arg(argc, args, 1));
    game::SetOf(id, bv::sprite_index, game::Arg(argc, args, 1));
    game::SetOf(id, bv::image_speed, 0);
    game::SetOf(id, bv::visible, false);
    return game::Return(result, spikes);
}

RValue& kwl_Script_check_spike_platform_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                                  RValue** args)
{
    GAME_ROUTINE();
    // An id that finds no instance answers 0 with nothing done; the answer is 0 on every path.
    CInstance* wall = Instance_FindById(game::Arg(argc, args, 0).Int());
    if (wall == nullptr)
        return game::Return(result, 0);
    const game::Value object = game::Get(wall, bv::object_index);
    // The test uses the wall's object, so any object descended from o_BaseSpikeTile counts, and
    // user event 0 goes to whatever mPlatform holds.
    if (game::Call(bi::object_is_ancestor, self, other, {object, obj::o_BaseSpikeTile}).Bool())
        PerformUserEvent0(game::Get(wall, gv::mPlatform).Int());
    return game::Return(result, 0);
}

RValue& kwl_Script_has_player_touched_spikes(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    bool touched = false;
    // The lambda returns !touched, so the walk stops at the first player touching spikes;
    // o_SpikeUp is tested first, and only it sets mTouchBottomSpikes.
    player_with::Each(self, other, obj::o_Player, [&](CInstance* player, CInstance* with) {
        if (MeetsAt(player, with, obj::o_SpikeUp)) {
            game::Call(bi::show_debug_message, player, with, {">>>>>>>>>TOUCH BOTTOM SPIKES"});
            game::Set(player, gv::mTouchBottomSpikes, 1);
            touched = true;
        } else if (MeetsAt(player, with, obj::o_SpikeDown)) {
            game::Call(bi::show_debug_message, player, with, {">>>>>>>>>TOUCH SPIKES"});
            touched = true;
        }
        return !touched;
    });
    if (touched)
        return game::Return(result, true);
    // Platform spikes are checked only when no player touched fixed spikes.
    return game::Return(result, game::Run(kwl_Script_has_player_touched_platform_spikes, self, other));
}

RValue& kwl_Script_has_player_touched_platform_spikes(CInstance* self, CInstance* other, RValue& result, int,
                                                      RValue**)
{
    GAME_ROUTINE();
    bool touched = false;
    player_with::Each(self, other, obj::o_PlatformSpikes, [&](CInstance* spikes, CInstance* with) {
        // Each spike overwrites touched, and the walk stops once it is true, so the answer is
        // whether any activated spike past frame 0 meets a player.
        touched = game::Get(spikes, gv::mActivated).Bool() && game::Get(spikes, bv::image_index).Real() > 0 &&
                  MeetsAt(spikes, with, obj::o_Player);
        return !touched;
    });
    return game::Return(result, touched);
}

RValue& kwl_Script_do_player_fireorb_collision(CInstance* self, CInstance* other, RValue& result, int argc,
                                               RValue** args)
{
    GAME_ROUTINE();
    // The caller's mInvulnerable decides, not the argument's, and nothing is tested while it is
    // set.
    if (game::Get(self, gv::mInvulnerable).Bool())
        return game::Return(result, false);
    const int32_t player = game::Arg(argc, args, 0).Int();
    bool burnt = false;
    player_with::Each(self, other, obj::o_FireOrb, [&](CInstance* orb, CInstance* with) {
        // Orbs with mIgnoreCollision are passed over; the first orb meeting the player chars it
        // and ends the walk.
        if (game::Get(orb, gv::mIgnoreCollision).Bool() || !MeetsAt(orb, with, player))
            return true;
        game::SetOf(player, gv::mCharred, 1);
        burnt = true;
        return false;
    });
    return game::Return(result, burnt);
}

RValue& kwl_Script_do_player_bullet_collision(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    CInstance* player = Instance_FindById(game::Arg(argc, args, 0).Int());
    if (player == nullptr || game::Get(player, gv::mIsImmuneToBullet).Bool())
        return game::Return(result, false);
    return game::Return(result, MeetsAt(player, player, obj::o_Bullet));
}

RValue& kwl_Script_do_player_enemy_collision(CInstance*, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    CInstance* player = Instance_FindById(game::Arg(argc, args, 0).Int());
    // A missing or dying player answers -1, as if nothing were touched.
    if (player == nullptr || game::Equal(game::Get(player, gv::mState), player_state::kDie))
        return game::Return(result, -1);
    const int32_t enemyObject = game::Arg(argc, args, 1).Int();
    // o_FlyEnemy2 is met through its o_FlyEnemy2Hitbox, and the instance to stomp is the hit box's
    // mTarget.
    const bool fly2 = enemyObject == obj::o_FlyEnemy2;
    const int32_t touched =
        game::Call(bi::instance_place, player, other,
                   {game::Get(player, bv::x), game::Get(player, bv::y), fly2 ? obj::o_FlyEnemy2Hitbox : enemyObject})
            .Int();
    CInstance* e = Instance_FindById(touched);
    if (e == nullptr)
        return game::Return(result, -1);
    // Dead instances are skipped only for o_Enemy.
    if (enemyObject == obj::o_Enemy && game::Get(e, gv::mDead).Bool())
        return game::Return(result, -1);
    const double h = game::Get(e, bv::bbox_bottom).Real() - game::Get(e, bv::bbox_top).Real();
    // How far the player's previous y lay below the stomping height: with an enemy at y 200 and a
    // bbox height of 16, that height is 184, so a yprevious of 190 gives d 6, within 9 and a
    // stomp, while 195 gives 11 and the answer 0.
    const double d = game::Get(player, bv::yprevious).Real() - (game::Get(e, bv::y).Real() - h);
    game::Set(player, gv::maxOffset, fly2 ? kFlyEnemy2Tolerance : kStompTolerance);
    CInstance* victim = fly2 ? Instance_FindById(game::Get(e, gv::mTarget).Int()) : e;
    // The height test comes before the victim check, so a hit box whose enemy is gone still
    // answers 0 when the player came in too low.
    if (game::Greater(d, game::Get(player, gv::maxOffset)))
        return game::Return(result, 0);
    if (victim == nullptr)  // a hit box whose fly enemy is gone: nothing to stomp
        return game::Return(result, -1);
    return game::Return(result, Stomp(player, other, victim, h));
}

RValue& kwl_Script_do_player_collision_with_all_enemies(CInstance* self, CInstance* other, RValue& result, int,
                                                        RValue**)
{
    GAME_ROUTINE();
    const int32_t hitbox = game::Get(self, gv::mHitbox).Int();
    // The hit box follows the caller only when it exists.
    if (Instance_FindById(hitbox) != nullptr) {
        game::SetOf(hitbox, bv::x, game::Get(self, bv::x));
        game::SetOf(hitbox, bv::y, game::Get(self, bv::y));
    }
    if (game::Call(bi::instance_exists, self, other, {obj::o_Boss}).Bool()) {
        // While a boss exists, a jaw contact or a boss answer of 0 ends the check with 0 before
        // any ordinary enemy is looked at.
        if (game::Run(kwl_Script_do_player_boss_jaw_collision, self, other).Bool() ||
            game::Equal(game::Run(kwl_Script_do_player_boss_collision, self, other), 0))
            return game::Return(result, 0);
    }
    const game::Value me = game::Get(self, bv::id);
    // The kinds are tried in this order; the first answer other than -1 wins, and -1 means no
    // enemy was met.
    for (const int32_t enemy : {obj::o_Enemy, obj::o_FlyEnemy, obj::o_FlyEnemy2}) {
        const game::Value answer = game::Run(kwl_Script_do_player_enemy_collision, self, other, {me, enemy});
        if (!game::Equal(answer, -1))
            return game::Return(result, answer);
    }
    return game::Return(result, -1);
}
