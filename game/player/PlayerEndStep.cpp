#include "game/player/PlayerEndStep.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/player/CharacterMovement.h"
#include "game/player/CharacterState.h"
#include "game/player/HazardCollisions.h"
#include "game/player/InputQueries.h"
#include "game/player/PlayerDeath.h"
#include "game/player/PlayerStates.h"
#include "game/player/SpeedTrail.h"
#include "game/player/WithEach.h"

GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN(place_meeting)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(keyboard_check_pressed)
GAME_BUILTIN(random_range)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(view_camera)

namespace {

using namespace player_state;

constexpr double kAirControl = 0.4;
constexpr double kTrailStopBonus = 5;
constexpr double kPlayHalfWidth = 90;
constexpr double kPlayWidth = 180;
constexpr int kRestartKey = 82;  // R
constexpr int kEventOther = 7;
constexpr int kUserEvent1 = 11;
constexpr int kLandingSound = 6;
constexpr int kHeavyLandingSound = 41;

class EndStep {
public:
    EndStep(CInstance* self, CInstance* other) : self_(self), other_(other) {}

    double Num(const CodeVariableRef& variable) const { return game::Get(self_, variable).Real(); }
    void Put(const CodeVariableRef& variable, const game::Value& value) const { game::Set(self_, variable, value); }
    bool Flag(const CodeVariableRef& variable) const { return game::Get(self_, variable).Bool(); }
    double Direction() const { return Num(gv::moveRight) + Num(gv::moveLeft); }
    void ChangeState(int state) const { game::Run(kwl_Script_change_state, self_, other_, {state}); }
    void ChangeSprite(const char* key) const { game::Run(kwl_Script_change_sprite, self_, other_, {key}); }
    bool Phase(int phase) const { return game::Equal(game::Get(self_, gv::mInnerState), phase); }

    void ReadInput() const
    {
        game::Run(kwl_Script_get_player_keypress, self_, other_, {game::Get(self_, gv::mPlayerIndex)});
        if (!Flag(gv::mIgnoreInput))
            return;
        for (const CodeVariableRef* flag : {&gv::leftPressed, &gv::rightPressed, &gv::upPressed, &gv::downPressed,
                                            &gv::jumpPressed, &gv::jumpJustPressed})
            Put(*flag, 0);
    }

    // False when the player stays frozen for the pause and the step ends.
    bool ApplyPause() const
    {
        if (game::Global(gv::pause).Bool()) {
            Put(gv::rightPressed, 0);
            Put(gv::leftPressed, 0);
            if (!game::Greater(game::CallScript(scr::get_overall_score, self_, other_), 0))
                return true;
            if (Flag(gv::mInternalPaused))
                return false;
            Put(gv::mInternalPaused, 1);
            Put(bv::image_speed, 0);
            return true;
        }
        if (Flag(gv::mInternalPaused)) {
            Put(bv::image_speed, game::Call(bi::ds_map_find_value, self_, other_,
                                            {game::Get(self_, gv::mImageSpeeds), game::Get(self_, gv::mActiveSpriteName)}));
            Put(gv::mInternalPaused, 0);
        }
        return true;
    }

    void FollowScroll() const
    {
        Put(bv::y, Num(bv::y) + game::CallScript(scr::get_dY, self_, other_).Real());
        const int count = game::Get(self_, gv::mTrailMaxCount).Int();
        for (int i = 0; i < count; ++i)
            game::Set(self_, gv::mTrailY,
                      game::Get(self_, gv::mTrailY, i).Real() + game::CallScript(scr::get_dY, self_, other_).Real(), i);
    }

    // The hit test; a goal reached (input ignored and invulnerable) is safe.
    bool Hit() const
    {
        const game::Value enemies = game::Run(kwl_Script_do_player_collision_with_all_enemies, self_, other_);
        const game::Value me = game::Get(self_, bv::id);
        const game::Value orbs = game::Run(kwl_Script_do_player_fireorb_collision, self_, other_, {me});
        const game::Value bullets = game::Run(kwl_Script_do_player_bullet_collision, self_, other_, {me});
        const bool hit = game::Greater(game::Run(kwl_Script_has_player_touched_spikes, self_, other_), 0.5) ||
                         game::Equal(enemies, 0) || orbs.Bool() || bullets.Bool();
        if (!hit || (Flag(gv::mIgnoreInput) && Flag(gv::mInvulnerable)))
            return false;
        ChangeState(kDie);
        return true;
    }

    void DecayBonus() const
    {
        const double rate = Num(gv::mASpeedReductionSpeed);
        const double left = Num(gv::mAdditionalSpeed) - rate * game::Global(gv::dt).Real();
        Put(gv::mAdditionalSpeed, rate >= 0 ? std::max(0.0, left) : std::min(0.0, left));
    }

    bool FloorStep(double direction) const
    {
        const game::Value result = game::Run(kwl_Script_do_player_collision, self_, other_, {direction});
        Put(gv::touchedFloor, game::Run(kwl_Script_has_touched_floor, self_, other_, {result}));
        const bool floor = Flag(gv::touchedFloor);
        if (floor)
            game::CallScript(scr::update_achievements, self_, other_, {1});
        return floor;
    }

    void KickDust() const
    {
        game::CallScript(scr::start_kickdust, self_, other_,
                         {game::Get(self_, bv::x), game::Get(self_, bv::y), Num(gv::moveLeft) != 0 ? 1 : 0});
    }

    void Idle() const
    {
        if (Phase(kEnter)) {
            Put(gv::mInnerState, kActive);
            Put(gv::mTargetSpeed, 0);
            if (!game::Equal(game::Get(self_, gv::mActiveSpriteName), "land"))
                ChangeSprite("idle");
        }
        if (Phase(kActive)) {
            FloorStep(0);
            if (Flag(gv::mStopsTime) && Flag(gv::touchedFloor) &&
                game::Call(bi::place_meeting, self_, other_, {Num(bv::x), Num(bv::y) + 1, obj::o_Wall}).Bool()) {
                Put(gv::touchedFloor, 1);
                Put(gv::mInAirCount, 0);
            }
            if (!Hit()) {
                if (!Flag(gv::touchedFloor)) {
                    ChangeState(kAir);
                } else if (Direction() != 0) {
                    ChangeState(kRun);
                    KickDust();
                }
            }
        }
        Leave();
    }

    void Run() const
    {
        if (Phase(kEnter)) {
            Put(gv::mInnerState, kActive);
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

    void Air() const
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
            if (!Hit() && Flag(gv::touchedFloor))
                Land();
        }
        if (Phase(kExit)) {
            Leave();
            Put(gv::mAccelerationAmt, kAcceleration);
        }
    }

    void Land() const
    {
        game::Run(kwl_Script_instance_create, self_, other_, {Num(bv::x) - 2, game::Get(self_, bv::y), obj::o_FadingCircleFx});
        if (Direction() != 0) {
            ChangeSprite("landrun");
            ChangeState(kRun);
            KickDust();
        } else {
            ChangeSprite("land");
            ChangeState(kIdle);
        }
        if (!Flag(gv::mShakesEarth)) {
            game::CallScript(scr::play_audio, self_, other_,
                             {kLandingSound, 50, 0, game::Call(bi::random_range, self_, other_, {0.8, 1})});
            return;
        }
        game::CallScript(scr::camera_shake, self_, other_, {0.007, 0.2, 1});
        game::CallScript(scr::play_audio, self_, other_,
                         {kHeavyLandingSound, 50, 0, game::Call(bi::random_range, self_, other_, {1.2, 1.4})});
        if (game::Call(bi::instance_exists, self_, other_, {game::Get(self_, gv::mLandedPlatform)}).Bool()) {
            player_with::Each(self_, other_, obj::o_Enemy, [](CInstance* enemy, CInstance* with) {
                game::Call(bi::event_perform, enemy, with, {kEventOther, kUserEvent1});
                return true;
            });
        }
    }

    void Die() const
    {
        if (Phase(kEnter))
            player_death::Enter(self_, other_);
        if (Phase(kActive))
            player_death::Fall(self_, other_);
        Leave();
    }

    void Frozen() const
    {
        if (!Phase(kEnter))
            return;
        ChangeSprite("fall");
        Put(gv::mInnerState, kActive);
    }

    // The exit phase: the requested state is entered at the next end step.
    void Leave() const
    {
        if (!Phase(kExit))
            return;
        Put(gv::mState, game::Get(self_, gv::mNextState));
        Put(gv::mInnerState, kEnter);
    }

    void RunState() const
    {
        const game::Value state = game::Get(self_, gv::mState);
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

    void WatchRestart() const
    {
        if (!game::Call(bi::keyboard_check_pressed, self_, other_, {kRestartKey}).Bool())
            return;
        // A restart already on its way is not asked for twice.
        if (game::Call(bi::instance_exists, self_, other_, {obj::o_TransitionOut}).Bool())
            return;
        const game::Value transition =
            game::Run(kwl_Script_instance_create, self_, other_, {0, 0, obj::o_TransitionOut});
        game::SetOf(transition.Int(), gv::mTargetRoom, game::Get(self_, bv::room));
        game::SetGlobal(gv::pause, 1);
    }

    void Wrap() const
    {
        const double half =
            game::Call(bi::camera_get_view_width, self_, other_, {game::Get(self_, bv::view_camera, 0)}).Real() / 2;
        const game::Value px = game::Get(self_, bv::x);
        if (game::Greater(px, half + kPlayHalfWidth))
            Put(bv::x, px.Real() - kPlayWidth);
        else if (game::Less(px, half - kPlayHalfWidth))
            Put(bv::x, px.Real() + kPlayWidth);
    }

private:
    CInstance* self_;
    CInstance* other_;
};

}  // namespace

void kwl_Object_o_Player_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const EndStep step(self, other);
    step.ReadInput();
    if (!step.ApplyPause())
        return;
    step.Put(gv::moveRight, game::Get(self, gv::rightPressed));
    step.Put(gv::moveLeft, -step.Num(gv::leftPressed));
    step.FollowScroll();
    step.RunState();
    if (game::Less(game::Get(self, gv::mAdditionalSpeed), kTrailStopBonus))
        game::Run(kwl_Script_stop_player_speedupfx, self, other);
    step.WatchRestart();
    step.Wrap();
}
