/*
 * Runs the Create, Step and PreCreate events shared by four shell objects through one set of
 * routines, so all four behave the same. Create gives each shell a random sideways speed, an
 * upward fling, a random spin rate and a fixed depth. Each Step moves x at the constant sideways
 * speed and turns the sprite the way it drifts. It then tests the shell's y against the view's
 * height and adds gravity to the vertical speed before moving y. PreCreate only runs the parent's
 * event.
 */
#include "game/world/EnemyShell.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"

GAME_BUILTIN(random_range)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(view_camera)

namespace enemy_shell {
namespace {

// Starting vertical speed. With gravity 500 the shell rises for about 100 / 500 = 0.2 s and about
// 100 * 100 / (2 * 500) = 10 px before it falls.
constexpr double kFlingSpeedY = -100;
constexpr double kShellGravity = 500;
constexpr double kShellDepth = -10;
// Margin past the view height before the shell is destroyed.
constexpr double kBelowView = 10;

// Answers 0 for 0, so a shell with no sideways speed does not spin.
double SignOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

void Create(CInstance* self, CInstance* other)
{
    // Uniform in -70..70. Its sign later picks the spin direction and its size sets the drift.
    game::Set(self, gv::mSpeedX, game::Call(bi::random_range, self, other, {-70, 70}));
    game::Set(self, gv::mSpeedY, kFlingSpeedY);
    game::Set(self, gv::mRotateSpeed, game::Call(bi::random_range, self, other, {200, 800}));
    game::Set(self, bv::depth, kShellDepth);
}

// Spin is mRotateSpeed degrees per unit of dt in the direction of travel. For example, 500 with a
// positive speed and dt 0.02 adds 10 degrees.
void Step(CInstance* self, CInstance* other)
{
    const double dt = game::Global(gv::dt).Real();
    const double speedX = game::Get(self, gv::mSpeedX).Real();
    game::Set(self, bv::x, game::Get(self, bv::x).Real() + speedX * dt);
    game::Set(self, bv::image_angle,
              game::Get(self, bv::image_angle).Real() + game::Get(self, gv::mRotateSpeed).Real() * SignOf(speedX) * dt);
    // The limit is the height of view 0 plus 10; the view's y position is not added to it.
    const double viewHeight =
        game::Call(bi::camera_get_view_height, self, other, {game::Get(self, bv::view_camera, 0)}).Real();
    if (game::Greater(game::Get(self, bv::y), viewHeight + kBelowView))
        game::Call(bi::instance_destroy, self, other);
    // Speed first, then position with the new speed. From the fling with dt 0.02, speedY becomes
    // -100 + 10 = -90 and y moves up 1.8 px.
    const double speedY = game::Get(self, gv::mSpeedY).Real() + kShellGravity * dt;
    game::Set(self, gv::mSpeedY, speedY);
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + speedY * dt);
}

// Runs the parent object's event of the same kind; every PreCreate below uses it.
void Inherit(CInstance* self, CInstance* other) { game::Call(bi::event_inherited, self, other); }

}  // namespace
}  // namespace enemy_shell

void kwl_Object_o_EnemyShell_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Create(self, other);
}

void kwl_Object_o_EnemyShell_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Step(self, other);
}

void kwl_Object_o_EnemyShell_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Inherit(self, other);
}

void kwl_Object_o_EnemyShell2_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Create(self, other);
}

void kwl_Object_o_EnemyShell2_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Step(self, other);
}

void kwl_Object_o_EnemyShell2_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Inherit(self, other);
}

void kwl_Object_o_FlyEnemyShell_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Create(self, other);
}

void kwl_Object_o_FlyEnemyShell_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Step(self, other);
}

void kwl_Object_o_FlyEnemyShell_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Inherit(self, other);
}

void kwl_Object_o_FlyEnemyShell2_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Create(self, other);
}

void kwl_Object_o_FlyEnemyShell2_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Step(self, other);
}

void kwl_Object_o_FlyEnemyShell2_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    enemy_shell::Inherit(self, other);
}
