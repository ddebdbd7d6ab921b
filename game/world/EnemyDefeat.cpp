/*
 * Holds the defeat helpers that walking and flying enemies call from their own events. A stomp
 * pays a coin above the player and starts the dying animation by switching sprite.
 * BurstWhenDyingEnds and LeaveRemains then test for that sprite to tell whether the enemy is
 * dying. Crush and CrushAtCeiling destroy the enemy with the spike sound at a lower priority than
 * the defeat sounds. PayStompCoin reads o_Player's position without its own existence test;
 * PlayerExists answers that test.
 */
#include "game/world/EnemyDefeat.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(place_meeting)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_speed)

namespace enemy_defeat {
namespace {

constexpr double kCoinAbovePlayer = 8;
constexpr double kDefeatPriority = 50;
constexpr double kCeilingPriority = 10;
constexpr double kDyingImageSpeed = 1.2;
constexpr double kSmokeAbove = 5;
constexpr double kExplosionAbove = 11;
constexpr double kShellAbove = 18;

void PlaySound(CInstance* self, CInstance* other, int32_t sound, double priority)
{
    game::CallScript(scr::play_audio, self, other, {sound, priority, false, 1});
}

}  // namespace

bool ShowsSprite(CInstance* self, int32_t sprite) { return game::Equal(game::Get(self, bv::sprite_index), sprite); }

bool PlayerExists(CInstance* self, CInstance* other)
{
    return game::Call(bi::instance_exists, self, other, {obj::o_Player}).Bool();
}

void PayStompCoin(CInstance* self, CInstance* other)
{
    const game::Value px = game::GetOf(obj::o_Player, bv::x);
    // e.g. a player at y 200 gets a coin at y 192, at the player's x.
    const double py = game::GetOf(obj::o_Player, bv::y).Real() - kCoinAbovePlayer;
    game::Run(kwl_Script_instance_create, self, other, {px, py, obj::o_Coin});
}

void StartDying(CInstance* self, CInstance* other, int32_t dyingSprite)
{
    PlaySound(self, other, snd::snd_08, kDefeatPriority);
    PlaySound(self, other, snd::snd_07, kDefeatPriority);
    game::Set(self, bv::sprite_index, dyingSprite);
    // Frame 0 makes the dying animation play from its start, whatever frame the enemy was on
    // before.
    game::Set(self, bv::image_index, 0);
    game::Set(self, bv::image_speed, kDyingImageSpeed);
}

void BurstWhenDyingEnds(CInstance* self, CInstance* other, int32_t dyingSprite)
{
    // Any other sprite means the enemy is not dying, and nothing happens.
    if (!ShowsSprite(self, dyingSprite))
        return;
    game::CallScript(scr::spawn_smoke, self, other,
                     {game::Get(self, bv::x), game::Get(self, bv::y).Real() - kSmokeAbove});
    game::Call(bi::instance_destroy, self, other);
}

void LeaveRemains(CInstance* self, CInstance* other, int32_t dyingSprite, int32_t shell)
{
    const game::Value ex = game::Get(self, bv::x);
    const double ey = game::Get(self, bv::y).Real();
    game::Run(kwl_Script_instance_create, self, other, {ex, ey - kExplosionAbove, obj::o_BigExplosionFx});
    // e.g. an enemy at y 100 leaves its explosion at y 89 in every case, and its shell at y 82
    // only when the dying sprite still shows.
    if (ShowsSprite(self, dyingSprite))
        game::Run(kwl_Script_instance_create, self, other, {ex, ey - kShellAbove, shell});
}

void Crush(CInstance* self, CInstance* other)
{
    PlaySound(self, other, snd::snd_09, kCeilingPriority);
    game::Call(bi::instance_destroy, self, other);
}

bool CrushAtCeiling(CInstance* self, CInstance* other)
{
    // Checked at the enemy's own position; with no contact the enemy is left untouched.
    if (!game::Call(bi::place_meeting, self, other,
                    {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_SpikeDown})
             .Bool())
        return false;
    Crush(self, other);
    return true;
}

}  // namespace enemy_defeat
