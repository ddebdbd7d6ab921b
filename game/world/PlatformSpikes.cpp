/*
 * Hidden spikes armed through mActivated. Each step after arming they show and add dt to mElapsed,
 * and once it reaches o_GameLogic's spikeDelay they start the rise animation. The animation-end
 * event then pins them on the up frame.
 */
#include "game/world/PlatformSpikes.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(image_index)

namespace {

constexpr double kNoone = -4;
constexpr double kRiseSpeed = 0.5;  // frames per step
constexpr double kUpFrame = 3;

// Returns 0 without a run controller, so armed spikes start rising on their first armed step.
double SpikeDelay(CInstance* self, CInstance* other)
{
    if (!game::Call(bi::instance_exists, self, other, {obj::o_GameLogic}).Bool())
        return 0;
    return game::GetOf(obj::o_GameLogic, gv::spikeDelay).Real();
}

}  // namespace

void kwl_Object_o_PlatformSpikes_Create_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::mUpSprite, kNoone);
    game::Set(self, gv::mDownSprite, kNoone);
    game::Set(self, gv::mActivated, false);
    game::Set(self, gv::mElapsed, 0);
}

void kwl_Object_o_PlatformSpikes_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Nothing happens until the spikes are armed, and nothing while the rise animation plays.
    if (!game::Get(self, gv::mActivated).Bool() || !game::Equal(game::Get(self, bv::image_speed), 0))
        return;
    game::Set(self, bv::visible, true);
    const game::Value elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // Example: with a delay of 0.35 and dt of 0.0167, mElapsed is 0.334 after 20 steps and 0.3507
    // after 21, so the rise starts on the 21st.
    if (!game::Less(elapsed, SpikeDelay(self, other)))
        game::Set(self, bv::image_speed, kRiseSpeed);
}

void kwl_Object_o_PlatformSpikes_Other_7(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::image_speed, 0);
    game::Set(self, bv::image_index, kUpFrame);
}

void kwl_Object_o_PlatformSpikes_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
