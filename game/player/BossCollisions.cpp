/*
 * Tests the players against the boss's parts. The jaw routine checks each player for overlap with
 * either jaw. The main routine walks the boss shells: a shell overlapping a player's hit box ends
 * the walk with 0. A shell touched without reaching the hit box throws the touching players up,
 * and then either breaks (a plain shell) or makes particles and a sound (the head). Finally, any
 * spiked part within 10 px of the hit box makes the answer 0.
 */
#include "game/player/BossCollisions.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/player/CharacterState.h"
#include "game/player/PlayerStates.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(place_meeting)
GAME_BUILTIN(instance_place)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(collision_circle)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(bbox_left)
GAME_BUILTIN_VARIABLE(bbox_right)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(bbox_bottom)

namespace {

constexpr int32_t kNobody = -4;
constexpr double kShellBounce = -125;
constexpr double kHeadFactor = 1.65;
constexpr double kShellFactor = 0.75;
constexpr double kSpikeReach = 10;
constexpr int kHeadSound = 30;
// Lifting a player off a shell gives up past this many pixels (a shell
// the player cannot leave, e.g. one without a mask edge).
constexpr int kMaxLift = 100000;

bool Meets(CInstance* self, CInstance* other, int32_t target)
{
    return game::Call(bi::place_meeting, self, other,
                      {game::Get(self, bv::x), game::Get(self, bv::y), target})
        .Bool();
}

// The players lifted clear of the shell and thrown up.
void BounceOff(CInstance* shell, bool head)
{
    // Read once, so each player's overlap test is against this shell alone.
    const int32_t shellId = game::Get(shell, bv::id).Int();
    player_with::Each(shell, shell, obj::o_Player, [&](CInstance* player, CInstance* other) {
        // Moves the player up 1 px at a time until it no longer overlaps the shell, for at most
        // kMaxLift steps.
        for (int lifted = 0; lifted < kMaxLift && Meets(player, other, shellId); ++lifted)
            game::Set(player, bv::y, game::Get(player, bv::y).Real() - 1);
        // Example: a bounce modifier of 1 gives -206.25 off the head and -93.75 off a plain shell.
        game::Set(player, gv::mCurrSpeedY,
                  kShellBounce * game::Get(player, gv::mBounceModifier).Real() * (head ? kHeadFactor : kShellFactor));
        game::Run(kwl_Script_change_state, player, other, {player_state::kIdle});
        return true;
    });
}

void BreakOrRing(CInstance* shell, bool head)
{
    if (head) {
        // The head is not destroyed; the particles appear at the player's position, read from
        // o_Player.
        const game::Value px = game::GetOf(obj::o_Player, bv::x);
        const game::Value py = game::GetOf(obj::o_Player, bv::y);
        game::CallScript(scr::spawn_particles, shell, shell, {5, px, py, obj::o_Particle, -150, -120});
        game::CallScript(scr::play_audio, shell, shell, {kHeadSound, 50, false, 1});
        return;
    }
    if (game::Call(bi::instance_exists, shell, shell, {obj::o_GameLogic}).Bool())
        game::SetOf(obj::o_GameLogic, gv::destroyedBossShells,
                    game::GetOf(obj::o_GameLogic, gv::destroyedBossShells).Real() + 1);
    // The centre is read from the bounding box before the shell is destroyed, and the hit effect
    // uses it.
    const double cx = (game::Get(shell, bv::bbox_left).Real() + game::Get(shell, bv::bbox_right).Real()) / 2;
    const double cy = (game::Get(shell, bv::bbox_top).Real() + game::Get(shell, bv::bbox_bottom).Real()) / 2;
    game::Call(bi::instance_destroy, shell, shell);
    game::CallScript(scr::get_hitfx_from_pool, shell, shell, {1, cx, cy});
}

}  // namespace

RValue& kwl_Script_do_player_boss_jaw_collision(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    bool bitten = false;
    player_with::Each(self, other, obj::o_Player, [&](CInstance* player, CInstance* with) {
        // bitten is reassigned for each player visited; the callback answers false once a jaw is
        // met.
        bitten = Meets(player, with, obj::o_BossJawL) || Meets(player, with, obj::o_BossJawR);
        if (bitten)
            game::Call(bi::show_debug_message, player, with, {">>>>>>>>>BOSS COLLISION: JAW"});
        return !bitten;
    });
    return game::Return(result, bitten);
}

RValue& kwl_Script_do_player_boss_collision(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    double answer = -1;
    player_with::Each(self, other, obj::o_BossBaseShell, [&](CInstance* shell, CInstance* with) {
        // The hit box is read from the o_Player object, not from a player the walk has visited.
        const game::Value hitbox = game::GetOf(obj::o_Player, gv::mHitbox);
        if (game::Call(bi::instance_place, shell, with, {game::Get(shell, bv::x), game::Get(shell, bv::y), hitbox})
                .Int() != kNobody) {
            // A hit-box contact ends the shell walk with 0, before any bounce on this shell.
            answer = 0;
            return false;
        }
        if (Meets(shell, with, obj::o_Player)) {
            const bool head = game::Get(shell, bv::object_index).Int() == obj::o_BossHead;
            BounceOff(shell, head);
            BreakOrRing(shell, head);
        }
        return true;
    });
    // Spiked parts are tested even after a hit-box contact; a spike contact gives 0 whatever the
    // shells gave.
    bool spiked = false;
    player_with::Each(self, other, obj::o_BossSpikePart, [&](CInstance* part, CInstance* with) {
        const game::Value hitbox = game::GetOf(obj::o_Player, gv::mHitbox);
        spiked = game::Call(bi::collision_circle, part, with,
                            {game::Get(part, bv::x), game::Get(part, bv::y), kSpikeReach, hitbox, false, true})
                     .Int() != kNobody;
        return !spiked;
    });
    return game::Return(result, spiked ? 0.0 : answer);
}
