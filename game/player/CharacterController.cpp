/*
 * Runs the end-step state machine for the player and the intro's copy of it. `mState` picks Idle,
 * Run, Air, Die or Frozen, and `mInnerState` walks that state through entry, active and exit
 * phases. An entry block sets targets and the sprite, then moves straight to active in the same
 * pass. The active block moves the character with `FloorStep`, tests hazards with `Hit`, and
 * requests the next state through `change_state`. `Leave` then copies `mNextState` into `mState`,
 * so the new state's entry runs on the next end step. `Direction` reads the `moveRight`/`moveLeft`
 * values that `TakeDirection` writes.
 */
#include "game/player/CharacterController.h"

#include <algorithm>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/CharacterMovement.h"
#include "game/player/CharacterState.h"
#include "game/player/HazardCollisions.h"
#include "game/player/PlayerDeath.h"
#include "game/foundation/WithEach.h"

GAME_BUILTIN(place_meeting)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(random_range)
GAME_BUILTIN(event_perform)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)

namespace {

using namespace player_state;

// Air acceleration is 0.4 of `kAcceleration`; Air sets it on entry and restores it in its exit
// phase.
constexpr double kAirControl = 0.4;
// Event type and number passed to `event_perform` on each enemy after a heavy landing on a live
// platform.
constexpr int kEventOther = 7;
constexpr int kUserEvent1 = 11;
constexpr int kLandingSound = 6;
constexpr int kHeavyLandingSound = 41;

}  // namespace

void CharacterController::TakeDirection() const
{
    Put(gv::moveRight, game::Get(self_, gv::rightPressed));
    // Negated, so holding left gives -1. With both keys held the sum in `Direction` is 0.
    Put(gv::moveLeft, -Num(gv::leftPressed));
}

double CharacterController::Direction() const
{
    return Num(gv::moveRight) + Num(gv::moveLeft);
}

bool CharacterController::Phase(int phase) const
{
    return game::Equal(game::Get(self_, gv::mInnerState), phase);
}

void CharacterController::ChangeState(int state) const
{
    game::Run(kwl_Script_change_state, self_, other_, {state});
}

void CharacterController::ChangeSprite(const char* key) const
{
    game::Run(kwl_Script_change_sprite, self_, other_, {key});
}

// The hit test; a goal reached (input ignored and invulnerable) is safe.
bool CharacterController::Hit() const
{
    const game::Value enemies = game::Run(kwl_Script_do_player_collision_with_all_enemies, self_, other_);
    const game::Value me = game::Get(self_, bv::id);
    // All three collision scripts run before the test, so they run on every call even when the
    // spike check alone decides the hit.
    const game::Value orbs = game::Run(kwl_Script_do_player_fireorb_collision, self_, other_, {me});
    const game::Value bullets = game::Run(kwl_Script_do_player_bullet_collision, self_, other_, {me});
    // A hit is any of these: spikes above 0.5, the enemy script returning 0, or a truthy fireorb
    // or bullet result.
    const bool hit = game::Greater(game::Run(kwl_Script_has_player_touched_spikes, self_, other_), 0.5) ||
                     game::Equal(enemies, 0) || orbs.Bool() || bullets.Bool();
    // The hit is ignored only when input is ignored and the character is invulnerable at the same
    // time.
    if (!hit || (Flag(gv::mIgnoreInput) && Flag(gv::mInvulnerable)))
        return false;
    ChangeState(kDie);
    return true;
}

void CharacterController::DecayBonus() const
{
    const double rate = Num(gv::mASpeedReductionSpeed);
    // Example: a bonus of 10, rate 15 and dt 0.1 give 8.5. A rate of 0 leaves the bonus unchanged.
    const double left = Num(gv::mAdditionalSpeed) - rate * game::Global(gv::dt).Real();
    // The clamp direction follows the sign of the rate: a positive rate drains toward 0 from
    // above, and a negative rate raises a negative bonus up to 0.
    Put(gv::mAdditionalSpeed, rate >= 0 ? std::max(0.0, left) : std::min(0.0, left));
}

bool CharacterController::FloorStep(double direction) const
{
    const game::Value result = game::Run(kwl_Script_do_player_collision, self_, other_, {direction});
    // Movement runs first and its bitmask is reduced to the floor flag that the states read
    // afterwards.
    Put(gv::touchedFloor, game::Run(kwl_Script_has_touched_floor, self_, other_, {result}));
    const bool floor = Flag(gv::touchedFloor);
    // The achievement script is called on every step that counts as floor contact, not once per
    // landing.
    if (floor)
        game::CallScript(scr::update_achievements, self_, other_, {1});
    return floor;
}

void CharacterController::KickDust() const
{
    // The last argument is 1 when the left input is held and 0 otherwise.
    game::CallScript(scr::start_kickdust, self_, other_,
                     {game::Get(self_, bv::x), game::Get(self_, bv::y), Num(gv::moveLeft) != 0 ? 1 : 0});
}

void CharacterController::Idle() const
{
    if (Phase(kEnter)) {
        Put(gv::mInnerState, kActive);
        Put(gv::mTargetSpeed, 0);
        // Keeps the "land" sprite set by Land, so the landing animation is not cut off by the idle
        // sprite.
        if (!game::Equal(game::Get(self_, gv::mActiveSpriteName), "land"))
            ChangeSprite("idle");
    }
    if (Phase(kActive)) {
        // Direction 0 makes the horizontal speed ease toward zero while standing.
        FloorStep(0);
        // A time-stopping character standing on a wall tile restarts its air count.
        if (who_ == Character::kPlayer && Flag(gv::mStopsTime) && Flag(gv::touchedFloor) &&
            game::Call(bi::place_meeting, self_, other_, {Num(bv::x), Num(bv::y) + 1, obj::o_Wall}).Bool()) {
            Put(gv::touchedFloor, 1);
            Put(gv::mInAirCount, 0);
        }
        // No transition is requested on a step where Hit has already requested death.
        if (!Hit()) {
            if (!Flag(gv::touchedFloor)) {
                ChangeState(kAir);
            } else if (Direction() != 0) {
                ChangeState(kRun);
                KickDust();
            }
        }
    }
    // Completes any exit requested above in this same pass.
    Leave();
}

void CharacterController::Run() const
{
    if (Phase(kEnter)) {
        Put(gv::mInnerState, kActive);
        // The entry uses the plain maximum speed; from the active phase on, the target also
        // includes the decaying bonus.
        Put(gv::mTargetSpeed, game::Get(self_, gv::mMaxSpeed));
        if (!game::Equal(game::Get(self_, gv::mActiveSpriteName), "landrun"))
            ChangeSprite("run");
    }
    if (Phase(kActive)) {
        Put(gv::mTargetSpeed, Num(gv::mMaxSpeed) + Num(gv::mAdditionalSpeed));
        DecayBonus();
        FloorStep(Direction());
        if (!Hit()) {
            if (!Flag(gv::touchedFloor))
                ChangeState(kAir);
            else if (Direction() == 0)
                ChangeState(kIdle);
        }
    }
    Leave();
}

void CharacterController::Air() const
{
    if (Phase(kEnter)) {
        Put(gv::mInnerState, kActive);
        Put(gv::mTargetSpeed, game::Get(self_, gv::mMaxSpeed));
        Put(gv::mAccelerationAmt, kAcceleration * kAirControl);
        ChangeSprite("fall");
    }
    if (Phase(kActive)) {
        Put(gv::mTargetSpeed, Num(gv::mMaxSpeed) + Num(gv::mAdditionalSpeed));
        DecayBonus();
        FloorStep(Direction());
        // Hit is tested first, so a step that kills the character never lands it.
        if (!Hit() && Flag(gv::touchedFloor))
            Land();
    }
    // This comes after the active block, so a landing or death requested there completes in the
    // same pass and restores ground acceleration.
    if (Phase(kExit)) {
        Leave();
        Put(gv::mAccelerationAmt, kAcceleration);
    }
}

void CharacterController::Land() const
{
    // Spawns the landing effect two pixels left of the character.
    game::Run(kwl_Script_instance_create, self_, other_, {Num(bv::x) - 2, game::Get(self_, bv::y), obj::o_FadingCircleFx});
    if (Direction() != 0) {
        ChangeSprite("landrun");
        ChangeState(kRun);
        KickDust();
    } else {
        ChangeSprite("land");
        ChangeState(kIdle);
    }
    // The intro's copy always lands lightly.
    if (who_ == Character::kCutscene || !Flag(gv::mShakesEarth)) {
        game::CallScript(scr::play_audio, self_, other_,
                         {kLandingSound, 50, 0, game::Call(bi::random_range, self_, other_, {0.8, 1})});
        return;
    }
    // Earthquake landing: camera shake and a heavier sound at pitch 1.2–1.4.
    game::CallScript(scr::camera_shake, self_, other_, {0.007, 0.2, 1});
    game::CallScript(scr::play_audio, self_, other_,
                     {kHeavyLandingSound, 50, 0, game::Call(bi::random_range, self_, other_, {1.2, 1.4})});
    // Enemies get the event only if the platform recorded by the last landing still exists.
    if (game::Call(bi::instance_exists, self_, other_, {game::Get(self_, gv::mLandedPlatform)}).Bool()) {
        player_with::Each(self_, other_, obj::o_Enemy, [](CInstance* enemy, CInstance* with) {
            game::Call(bi::event_perform, enemy, with, {kEventOther, kUserEvent1});
            return true;
        });
    }
}

void CharacterController::Die() const
{
    // Entry and falling are handled in `player_death`; the controller only passes the phase
    // through.
    if (Phase(kEnter))
        player_death::Enter(self_, other_, who_);
    if (Phase(kActive))
        player_death::Fall(self_, other_);
    Leave();
}

void CharacterController::Frozen() const
{
    // Frozen does work only on entry: it sets the fall sprite and the active phase, with no
    // movement or hit test.
    if (!Phase(kEnter))
        return;
    ChangeSprite("fall");
    Put(gv::mInnerState, kActive);
}

// The exit phase: the requested state is entered at the next end step.
void CharacterController::Leave() const
{
    if (!Phase(kExit))
        return;
    Put(gv::mState, game::Get(self_, gv::mNextState));
    // Resetting to kEnter makes the new state run its entry block at the next end step.
    Put(gv::mInnerState, kEnter);
}

void CharacterController::RunState() const
{
    const game::Value state = game::Get(self_, gv::mState);
    // A state value matching none of the five leaves the pass doing nothing.
    if (game::Equal(state, kIdle))
        Idle();
    else if (game::Equal(state, kRun))
        Run();
    else if (game::Equal(state, kAir))
        Air();
    else if (game::Equal(state, kDie))
        Die();
    else if (game::Equal(state, kFrozen))
        Frozen();
}
