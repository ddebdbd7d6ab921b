/*
 * Five parallel arrays, one per kTracks entry and each mTrailSize long, hold the player's poses,
 * with element 0 the newest. Create makes the arrays and starts alarm 0. Each alarm shifts the
 * samples, writes the current pose to element 0 and re-arms itself, while mIndex counts the
 * samples taken, capped at the last element. Each step moves the stored y values by the world's
 * dY.
 */
#include "game/world/PlayerPath.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/world/RunController.h"

GAME_BUILTIN(array_create)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(alarm)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_index)

namespace {

constexpr int kTrailSize = 10;
constexpr int kSampleSteps = 7;

// Each recorded array beside the player's variable it samples, in the
// order they are written.
struct Track {
    const CodeVariableRef* trail;
    const CodeVariableRef* player;
};
const Track kTracks[] = {
    {&gv::mPlayerPosX, &bv::x.ref},
    {&gv::mPlayerPosY, &bv::y.ref},
    {&gv::mPlayerSprite, &bv::sprite_index.ref},
    {&gv::mPlayerScaleX, &bv::image_xscale.ref},
    {&gv::mPlayerImageIndex, &bv::image_index.ref},
};

}  // namespace

void kwl_Object_o_PlayerPath_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mTrailSize, kTrailSize);
    for (const Track& track : kTracks)
        game::Set(self, *track.trail, game::Call(bi::array_create, self, other, {game::Get(self, gv::mTrailSize)}));
    game::Set(self, gv::mIndex, 0);
    // Alarm 0 takes the first sample after kSampleSteps steps.
    game::Set(self, bv::alarm, kSampleSteps, 0);
}

void kwl_Object_o_PlayerPath_Alarm_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Returning here skips the re-arm at the end, so alarm 0 stays off.
    if (!game::Call(bi::instance_exists, self, other, {obj::o_Player}).Bool())
        return;
    // Older samples move one entry down; the oldest falls off the end.
    for (int i = game::Get(self, gv::mIndex).Int(); i >= 1; --i)
        for (const Track& track : kTracks)
            game::Set(self, *track.trail, game::Get(self, *track.trail, i - 1), i);
    for (const Track& track : kTracks)
        game::Set(self, *track.trail, game::GetOf(obj::o_Player, *track.player), 0);
    const double last = game::Get(self, gv::mTrailSize).Real() - 1;
    // With the default size of 10, mIndex is capped at 9.
    game::Set(self, gv::mIndex, std::min(game::Get(self, gv::mIndex).Real() + 1, last));
    game::Set(self, bv::alarm, kSampleSteps, 0);
}

void kwl_Object_o_PlayerPath_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int last = game::Get(self, gv::mIndex).Int();
    // get_dY is called once for each element and gives 0 when no run controller exists.
    for (int i = 0; i <= last; ++i)
        game::Set(self, gv::mPlayerPosY,
                  game::Get(self, gv::mPlayerPosY, i).Real() + game::Run(kwl_Script_get_dY, self, other).Real(), i);
}

void kwl_Object_o_PlayerPath_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
