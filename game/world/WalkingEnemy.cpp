/*
 * Drives two walking enemies that share every routine and differ only in a Kind: speed, dying
 * sprite and shell object. Create starts a walker with no platform, a random direction, its speed
 * and a shadow. Each step patrols between the ends of the platform in mPlatform; the end step then
 * places the walker on that platform and checks for crushing. Stomps and earth-shaking landings
 * arrive as user events and both lead to Die, which stops the walker and hands the dying animation
 * to enemy_defeat. The animation-end and destroy events finish the defeat there.
 */
#include "game/world/WalkingEnemy.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/world/EnemyDefeat.h"

GAME_BUILTIN(instance_exists)
GAME_BUILTIN(random_range)
GAME_BUILTIN(sprite_get_bbox_left)
GAME_BUILTIN(sprite_get_bbox_right)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace walking_enemy {
namespace {

// While mPlatform holds this value, Patrol does nothing and Ride only checks the ceiling.
constexpr int32_t kNoPlatform = -4;
// Speeds are in pixels per second and are multiplied by the global dt each step.
constexpr double kEnemySpeed = 20;
constexpr double kEnemy2Speed = 35;
constexpr double kWalkerShadowAlpha = 0.25;

// What tells the two walkers apart.
struct Kind {
    double speed;
    int32_t dyingSprite;
    int32_t shell;
};

constexpr Kind kEnemy{kEnemySpeed, spr::spr_155, obj::o_EnemyShell};
constexpr Kind kEnemy2{kEnemy2Speed, spr::spr_158, obj::o_EnemyShell2};

double Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool HasNoPlatform(CInstance* self) { return game::Equal(game::Get(self, gv::mPlatform), kNoPlatform); }

bool PlatformExists(CInstance* self, CInstance* other)
{
    return game::Call(bi::instance_exists, self, other, {game::Get(self, gv::mPlatform)}).Bool();
}

void Create(CInstance* self, CInstance* other, const Kind& kind)
{
    game::Set(self, gv::mPlatform, kNoPlatform);
    // The sign of a random value in -1..1 picks the starting direction; it is 0 only when the draw
    // is exactly 0.
    game::Set(self, gv::mDir, Sign(game::Call(bi::random_range, self, other, {-1, 1}).Real()));
    game::Set(self, gv::mSpeed, kind.speed);
    game::CallScript(scr::create_shadow, self, other, {game::Get(self, bv::id), kWalkerShadowAlpha});
    game::Set(self, gv::mDead, false);
}

// Walks along the platform and turns at either end; the ends are taken
// before the move, from the sprite shown now.
void Patrol(CInstance* self, CInstance* other)
{
    // A walker whose platform instance no longer exists does not move here; Ride deals with the
    // missing platform in the end step.
    if (HasNoPlatform(self) || !PlatformExists(self, other))
        return;
    const game::Value sprite = game::Get(self, bv::sprite_index);
    // Half the width of the sprite's bounding box keeps the whole sprite on the platform. For
    // example, a bbox of 4..20 gives a half of 8, so on a platform at x 100 with width 64 the
    // walker's x stays within 108..156.
    const double half = (game::Call(bi::sprite_get_bbox_right, self, other, {sprite}).Real() -
                         game::Call(bi::sprite_get_bbox_left, self, other, {sprite}).Real()) /
                        2;
    const int32_t platform = game::Get(self, gv::mPlatform).Int();
    const double left = game::GetOf(platform, bv::x).Real();
    const double minX = left + half;
    const double maxX = left + game::GetOf(platform, gv::platformWidth).Real() - half;
    const double dir = game::Get(self, gv::mDir).Real();
    // The move is dir × speed × dt; at speed 20 and dt 0.05 that is 1 pixel.
    const double moved =
        game::Get(self, bv::x).Real() + dir * game::Get(self, gv::mSpeed).Real() * game::Global(gv::dt).Real();
    game::Set(self, bv::x, moved);
    // Reaching or passing an end clamps x to that end and reverses the direction, so the next step
    // moves back inward. The right end is tested first.
    if (!game::Less(moved, maxX)) {
        game::Set(self, bv::x, maxX);
        game::Set(self, gv::mDir, -dir);
    } else if (!game::Greater(moved, minX)) {
        game::Set(self, bv::x, minX);
        game::Set(self, gv::mDir, -dir);
    }
}

// Stands one pixel above its platform; a platform gone from under it crushes
// it as the ceiling spikes would, rather than leaving it hanging in the air.
void Ride(CInstance* self, CInstance* other)
{
    if (!HasNoPlatform(self)) {
        if (!PlatformExists(self, other)) {
            enemy_defeat::Crush(self, other);
            return;
        }
        // The walker stands one pixel above the platform's y.
        game::Set(self, bv::y, game::GetOf(game::Get(self, gv::mPlatform).Int(), bv::y).Real() - 1);
    }
    // The ceiling check runs whether or not there is a platform, but not after the crush above.
    enemy_defeat::CrushAtCeiling(self, other);
}

void Die(CInstance* self, CInstance* other, const Kind& kind)
{
    // Setting speed to 0 also stops Patrol from moving the walker while the dying animation plays.
    game::Set(self, gv::mSpeed, 0);
    enemy_defeat::StartDying(self, other, kind.dyingSprite);
    game::Set(self, gv::mDead, true);
}

void Stomped(CInstance* self, CInstance* other, const Kind& kind)
{
    // A stomp is ignored when there is no player or the dying sprite already shows, so a second
    // stomp pays no second coin.
    if (!enemy_defeat::PlayerExists(self, other) || enemy_defeat::ShowsSprite(self, kind.dyingSprite))
        return;
    enemy_defeat::PayStompCoin(self, other);
    Die(self, other, kind);
}

// An earth-shaking landing kills only the enemies of the landed platform.
void Shaken(CInstance* self, CInstance* other, const Kind& kind)
{
    if (!enemy_defeat::PlayerExists(self, other) || enemy_defeat::ShowsSprite(self, kind.dyingSprite))
        return;
    // Only a walker whose mPlatform equals the player's mLandedPlatform dies; walkers on other
    // platforms keep walking.
    if (!game::Equal(game::GetOf(obj::o_Player, gv::mLandedPlatform), game::Get(self, gv::mPlatform)))
        return;
    Die(self, other, kind);
}

}  // namespace
}  // namespace walking_enemy

using walking_enemy::kEnemy;
using walking_enemy::kEnemy2;

void kwl_Object_o_Enemy_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Create(self, other, kEnemy);
}

void kwl_Object_o_Enemy_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The remains left behind are chosen by the kind's dying sprite and shell object.
    enemy_defeat::LeaveRemains(self, other, kEnemy.dyingSprite, kEnemy.shell);
}

void kwl_Object_o_Enemy_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Patrol(self, other);
}

void kwl_Object_o_Enemy_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Ride(self, other);
}

void kwl_Object_o_Enemy_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_defeat::BurstWhenDyingEnds(self, other, kEnemy.dyingSprite);
}

void kwl_Object_o_Enemy_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Stomped(self, other, kEnemy);
}

void kwl_Object_o_Enemy_Other_11(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Shaken(self, other, kEnemy);
}

void kwl_Object_o_Enemy_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The shader is set before the light position script and reset right after draw_self, so it
    // applies to this sprite alone.
    game::Call(bi::shader_set, self, other, {shd::sh_light});
    game::CallScript(scr::set_closest_light_pos, self, other, {game::Get(self, bv::id)});
    game::Call(bi::draw_self, self, other);
    game::Call(bi::shader_reset, self, other);
}

void kwl_Object_o_Enemy_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_Enemy2_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Create(self, other, kEnemy2);
}

void kwl_Object_o_Enemy2_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_defeat::LeaveRemains(self, other, kEnemy2.dyingSprite, kEnemy2.shell);
}

void kwl_Object_o_Enemy2_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Patrol(self, other);
}

void kwl_Object_o_Enemy2_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Ride(self, other);
}

void kwl_Object_o_Enemy2_Other_7(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_defeat::BurstWhenDyingEnds(self, other, kEnemy2.dyingSprite);
}

void kwl_Object_o_Enemy2_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Stomped(self, other, kEnemy2);
}

void kwl_Object_o_Enemy2_Other_11(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    walking_enemy::Shaken(self, other, kEnemy2);
}

void kwl_Object_o_Enemy2_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
