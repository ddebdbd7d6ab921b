/*
 * Feeds the light shader for each drawn instance. FindLights visits every coin, then every fire
 * orb that casts light, and keeps the nearest one together with the light it displaced. SetLights
 * reads the current shader's uniform handles into the drawn instance and uploads both lights plus
 * the flash position. The script runs SetLights once for each instance its argument names.
 */
#include "game/world/LightPositions.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(point_distance)
GAME_BUILTIN(shader_current)
GAME_BUILTIN(shader_get_uniform)
GAME_BUILTIN(shader_set_uniform_f)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// An absent light sits at this far-off position with strength 0.
constexpr double kFarAway = -100000;
constexpr double kFarthest = 10000000;
constexpr double kCoinStrength = 0;
constexpr double kSmallOrbStrength = 1.1;
constexpr double kOrbStrength = 2.1;

struct Light {
    double x = kFarAway, y = kFarAway, strength = 0;
};

// The nearest light found so far and the one it pushed out.
struct Nearest {
    double distance = kFarthest;
    Light first, second;

    void Offer(const game::Value& distanceTo, const Light& light)
    {
        // The comparison is strict, so a light exactly as far as the current nearest is not taken.
        // A light farther than first is dropped even when it is nearer than second, so second only
        // ever holds a previous first.
        if (!game::Less(distanceTo, distance))
            return;
        second = first;
        distance = distanceTo.Real();
        first = light;
    }
};

double Real(CInstance* instance, const CodeVariableRef& variable) { return game::Get(instance, variable).Real(); }

game::Value DistanceTo(CInstance* source, CInstance* target)
{
    return game::Call(bi::point_distance, source, target,
                      {game::Get(source, bv::x), game::Get(source, bv::y), game::Get(target, bv::x), game::Get(target, bv::y)});
}

Nearest FindLights(CInstance* target)
{
    Nearest nearest;
    // Self and other are both the target, so each visited light is paired with the drawn instance.
    CInstance* self = target;
    CInstance* other = target;
    game::With(obj::o_Coin, self, other, [&](CInstance* coin, CInstance* drawn) {
        nearest.Offer(DistanceTo(coin, drawn), {Real(coin, bv::x), Real(coin, bv::y), kCoinStrength});
    });
    game::With(obj::o_FireOrb, self, other, [&](CInstance* orb, CInstance* drawn) {
        // Orbs without mCastLight set add no light.
        if (!game::Get(orb, gv::mCastLight).Bool())
            return;
        // Orbs using spr_160 give strength 1.1, and all other orbs give 2.1.
        const double strength = game::Equal(game::Get(orb, bv::sprite_index), spr::spr_160) ? kSmallOrbStrength : kOrbStrength;
        nearest.Offer(DistanceTo(orb, drawn), {Real(orb, bv::x), Real(orb, bv::y), strength});
    });
    return nearest;
}

// The latest hit's flash; far away before any (or without the globals).
game::Value FlashCoordinate(CInstance* self, const CodeVariableRef& coordinate)
{
    // Without o_GlobalVars both flash coordinates are kFarAway.
    if (!game::Call(bi::instance_exists, self, self, {obj::o_GlobalVars}).Bool())
        return kFarAway;
    return game::GetOf(obj::o_GlobalVars, coordinate);
}

void SetLights(CInstance* drawn, CInstance* other)
{
    // Must be called while the drawing shader is set. The handles are looked up again and stored
    // on the drawn instance on every call.
    const game::Value shader = game::Call(bi::shader_current, drawn, other);
    const auto uniform = [&](const CodeVariableRef& handle, const char* name) {
        game::Set(drawn, handle, game::Call(bi::shader_get_uniform, drawn, other, {shader, name}));
        return game::Get(drawn, handle);
    };
    const game::Value light1 = uniform(gv::mShaderLightPosUniform, "u_vLightPos");
    const game::Value light2 = uniform(gv::mShaderLightPosUniform2, "u_vLightPos2");
    const game::Value flash = uniform(gv::mShaderFlashPosUniform, "u_vFlashPos");
    const Nearest lights = FindLights(drawn);
    // Each light goes up as x, y and strength; the flash goes up as x and y only.
    game::Call(bi::shader_set_uniform_f, drawn, other, {light1, lights.first.x, lights.first.y, lights.first.strength});
    game::Call(bi::shader_set_uniform_f, drawn, other, {light2, lights.second.x, lights.second.y, lights.second.strength});
    game::Call(bi::shader_set_uniform_f, drawn, other,
               {flash, FlashCoordinate(drawn, gv::flashPosX), FlashCoordinate(drawn, gv::flashPosY)});
}

}  // namespace

RValue& kwl_Script_set_closest_light_pos(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    game::With(game::Arg(argc, args, 0).Int(), self, other, [](CInstance* drawn, CInstance* caller) { SetLights(drawn, caller); });
    return game::Return(result, 0);
}
