/*
 * Turns the perk bits stored in the player's `mModifier` into concrete values. Those values are
 * the speed-bonus decay rate, the multipliers for maximum speed and gravity, some behaviour flags,
 * and the spike, coin and scroll factors held on the level objects. `Perks` keeps the instance
 * pair and re-reads `mModifier` on every test. The tests run in a fixed order, so a later perk can
 * overwrite a value an earlier one set. Each bit that is found also writes one debug line.
 */
#include "game/player/CharStats.h"

#include <cstdint>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(show_debug_message)

namespace {

// The perk bits of a character.
enum Perk : int64_t {
    SPEEDBOOST_PERMANENT = 1,
    SPEEDBOOST_LONG = 2,
    SPEEDBOOST_SHORT = 4,
    SPIKE_MORE = 8,
    SPIKE_LESS = 16,
    SPIKE_NONE = 32,
    COINS_MORE = 64,
    COINS_LESS = 128,
    SPEED_HIGH = 256,
    SPEED_LOW = 512,
    GRAVITY_HIGH = 1024,
    GRAVITY_LOW = 2048,
    BULLET_IMMUNITY = 4096,
    SHORT_BOUNCE = 8192,
    COIN_SLOW = 32768,
    SCROLL_FASTER = 65536,
    EARTHQUAKE = 131072,
    STOP_TIME = 262144,
};

// Argument passed to `start_player_speedup` for the permanent boost; its decay rate is set to 0
// just before.
constexpr double kPermanentBoost = 50;

class Perks {
public:
    Perks(CInstance* self, CInstance* other) : self_(self), other_(other) {}

    // Whether the bit is set; when it is, its name goes to the debug log.
    bool Has(Perk perk, const char* name) const
    {
        // Read fresh on every test rather than cached, so each `Has` call sees the current value.
        const game::Value modifier = game::Get(self_, gv::mModifier);
        // A saved character name the roster does not know leaves no perks.
        if (modifier.IsUndefined())
            return false;
        // A plain bit test. For example, a modifier of 1032 (1024 + 8) passes for GRAVITY_HIGH and
        // SPIKE_MORE and fails for every other bit.
        if ((Value_ToInt64(&modifier.Raw()) & perk) == 0)
            return false;
        // The log line is the perk name after four `>` characters, for example ">>>>SPEED_HIGH".
        game::Call(bi::show_debug_message, self_, other_, {(std::string(">>>>") + name).c_str()});
        return true;
    }

    void Scale(const CodeVariableRef& variable, double factor) const
    {
        // Multiplies whatever value the instance holds now. A `mMaxSpeed` of 10 scaled by 1.2
        // becomes 12, and a second call would compound to 14.4.
        game::Set(self_, variable, game::Get(self_, variable).Real() * factor);
    }

private:
    CInstance* self_;
    CInstance* other_;
};

}  // namespace

RValue& kwl_Script_char_stats_adjustments(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const Perks perks(self, other);
    // The three speed boosts form one chain, so only the first bit found applies. The number
    // stored is the rate at which `mAdditionalSpeed` decays per unit of dt, so 0 keeps the bonus
    // and 60 drains it four times faster than 15.
    if (perks.Has(SPEEDBOOST_PERMANENT, "SPEEDBOOST_PERMANENT")) {
        game::Set(self, gv::mASpeedReductionSpeed, 0);
        game::CallScript(scr::start_player_speedup, self, other, {kPermanentBoost});
    } else if (perks.Has(SPEEDBOOST_LONG, "SPEEDBOOST_LONG")) {
        game::Set(self, gv::mASpeedReductionSpeed, 15);
    } else if (perks.Has(SPEEDBOOST_SHORT, "SPEEDBOOST_SHORT")) {
        game::Set(self, gv::mASpeedReductionSpeed, 60);
    }
    // The level's spike and coin factors only where a level is being made.
    if (game::Call(bi::instance_exists, self, other, {obj::o_PlatformSpawner}).Bool()) {
        // If several spike bits are set, MORE beats LESS and LESS beats NONE. The spawner's factor
        // is untouched when none is set.
        if (perks.Has(SPIKE_MORE, "SPIKE_MORE"))
            game::SetOf(obj::o_PlatformSpawner, gv::mSpikeModifier, 1.5);
        else if (perks.Has(SPIKE_LESS, "SPIKE_LESS"))
            game::SetOf(obj::o_PlatformSpawner, gv::mSpikeModifier, 0.5);
        else if (perks.Has(SPIKE_NONE, "SPIKE_NONE"))
            game::SetOf(obj::o_PlatformSpawner, gv::mSpikeModifier, 0);
        // COINS_MORE takes precedence over COINS_LESS; a factor of 4 against 0.25 is a
        // sixteen-fold gap between them.
        if (perks.Has(COINS_MORE, "COINS_MORE"))
            game::SetOf(obj::o_GlobalVars, gv::coinModifier, 4);
        else if (perks.Has(COINS_LESS, "COINS_LESS"))
            game::SetOf(obj::o_GlobalVars, gv::coinModifier, 0.25);
    }
    // Scaling is relative, so these stack on top of whatever `mMaxSpeed` and `mGravity` the player
    // was created with.
    if (perks.Has(SPEED_HIGH, "SPEED_HIGH"))
        perks.Scale(gv::mMaxSpeed, 1.2);
    else if (perks.Has(SPEED_LOW, "SPEED_LOW"))
        perks.Scale(gv::mMaxSpeed, 0.8);
    if (perks.Has(GRAVITY_HIGH, "GRAVITY_HIGH"))
        perks.Scale(gv::mGravity, 1.2);
    else if (perks.Has(GRAVITY_LOW, "GRAVITY_LOW"))
        perks.Scale(gv::mGravity, 0.8);
    if (perks.Has(SHORT_BOUNCE, "SHORT_BOUNCE"))
        game::Set(self, gv::mBounceModifier, 0.6);
    if (perks.Has(BULLET_IMMUNITY, "BULLET_IMMUNITY"))
        game::Set(self, gv::mIsImmuneToBullet, 1);
    // This runs after the speed-boost chain, so its -30 replaces any rate set there.
    if (perks.Has(COIN_SLOW, "COIN_SLOW")) {
        game::Set(self, gv::mCoinSpeedBoostModifier, -0.5);
        // With a negative rate, the controller's bonus decay adds 30 × dt and caps the result at
        // 0, so a negative bonus climbs back to zero.
        game::Set(self, gv::mASpeedReductionSpeed, -30);
    }
    if (perks.Has(SCROLL_FASTER, "SCROLL_FASTER"))
        game::SetOf(obj::o_GlobalVars, gv::scrollSpeedModifier, 1.2);
    if (perks.Has(EARTHQUAKE, "EARTHQUAKE"))
        game::Set(self, gv::mShakesEarth, 1);
    if (perks.Has(STOP_TIME, "STOP TIME")) {
        game::Set(self, gv::mStopsTime, 1);
        // Runs after SCROLL_FASTER, so with both bits set the scroll factor ends at 1.35, not 1.2.
        game::SetOf(obj::o_GlobalVars, gv::scrollSpeedModifier, 1.35);
    }
    return game::Return(result, 0);
}
