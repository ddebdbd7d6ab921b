#include "game/bosses/PlatformRequests.h"

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(random_range)
GAME_BUILTIN_VARIABLE(x)

namespace {

constexpr double kSwitchingLayout = 2;  // the spawner's inner state that takes up a new layout

}  // namespace

RValue& kwl_Script_set_boss_platform_state(CInstance* self, CInstance* other, RValue& result, int argc,
                                           RValue** args)
{
    GAME_ROUTINE();
    const game::Value state = game::Arg(argc, args, 0);
    boss::With(self, other, obj::o_BossPlatformSpawner, [&](CInstance* spawner, CInstance*) {
        game::Set(spawner, gv::mTargetState, state);
        game::Set(spawner, gv::mInnerState, kSwitchingLayout);
    });
    return game::Return(result, 0);
}

RValue& kwl_Script_set_platform_random_x(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args)
{
    GAME_ROUTINE();
    const int32_t platform = game::Arg(argc, args, 0).Int();
    // A platform that has not sized itself (no width yet) is placed as a
    // point rather than stopping the game on an unset value.
    const game::Value measured = game::GetOf(platform, gv::platformWidth);
    const double width = measured.IsUndefined() ? 0 : measured.Real();
    const double offset =
        game::Call(bi::random_range, self, other, {game::Arg(argc, args, 1), game::Arg(argc, args, 2).Real() - width})
            .Real();
    game::SetOf(platform, bv::x, boss::ScreenCentreX(self) + offset);
    return game::Return(result, 0);
}
