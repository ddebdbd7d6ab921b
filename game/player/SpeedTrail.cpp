/*
 * Speed-up effects on o_Player. The start script sets the bonus and the trail and flash variables
 * on every player. The stop script clears only mStartTrail. The draw script, run by one player,
 * draws that player's stored trail positions through sh_trail.
 */
#include "game/player/SpeedTrail.h"

#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(shader_set)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(draw_self)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_blend)

namespace {

constexpr double kFlashAlpha = 0.75;
// (168, 205, 255) packed as red + green * 256 + blue * 65536.
constexpr double kTrailColour = 168 + 205 * 256 + 255 * 65536;
// Orange, yellow, green, cyan, purple.
constexpr double kRainbow[] = {4235519, 65535, 65280, 16776960, 8388736};
constexpr double kRainbowAlpha = 0.35;

}  // namespace

RValue& kwl_Script_start_player_speedup(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    game::SetOf(obj::o_Player, gv::mAdditionalSpeed, game::Arg(argc, args, 0));
    // Elapsed starts at a full interval, and both indices start at 0.
    game::SetOf(obj::o_Player, gv::mTrailElapsed, game::GetOf(obj::o_Player, gv::mTrailInterval));
    game::SetOf(obj::o_Player, gv::mTrailStartIndex, 0);
    game::SetOf(obj::o_Player, gv::mTrailEndIndex, 0);
    game::SetOf(obj::o_Player, gv::mStartTrail, 1);
    game::SetOf(obj::o_Player, gv::mFlashAlpha, kFlashAlpha);
    return game::Return(result, 0);
}

RValue& kwl_Script_stop_player_speedupfx(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    game::SetOf(obj::o_Player, gv::mStartTrail, 0);
    return game::Return(result, 0);
}

RValue& kwl_Script_draw_player_trail(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    const bool rainbow = game::Equal(game::Get(self, gv::mCharacterName), "Unicorn");
    game::Call(bi::shader_set, self, other, {shd::sh_trail});
    // Rainbow trails keep one alpha and change colour for each copy; the others keep one tint and
    // change alpha for each copy.
    if (rainbow)
        game::Set(self, bv::image_alpha, kRainbowAlpha);
    else
        game::Set(self, bv::image_blend, kTrailColour);
    const double count = game::Get(self, gv::mTrailMaxCount).Real();
    const int32_t start = game::Get(self, gv::mTrailStartIndex).Int();
    // Copies are drawn from mTrailEndIndex down to mTrailStartIndex, each at its stored x and y.
    for (int32_t i = game::Get(self, gv::mTrailEndIndex).Int(); i >= start; --i) {
        game::Set(self, bv::x, game::Get(self, gv::mTrailX, i));
        game::Set(self, bv::y, game::Get(self, gv::mTrailY, i));
        if (rainbow)
            game::Set(self, bv::image_blend, kRainbow[i % 5]);
        else
            game::Set(self, bv::image_alpha, 0.1 * (count - i));
        game::Call(bi::draw_self, self, other);
    }
    // The shader is reset only after every copy has been drawn.
    game::Call(bi::shader_reset, self, other);
    return game::Return(result, 0);
}
