/*
 * Shells and the boss head share one base. It makes a shadow, lets mFlashAlpha fall on real time
 * each begin step, and draws the sprite twice: once plainly and once through the flash shader at
 * mFlashAlpha. Destroying a shell creates a detached shell, a deep explosion and three smoke puffs
 * around its bounding-box centre. The head makes two jaws one depth behind it, and each step moves
 * them 24 px ahead of itself, turned apart by mJawAngleOffset. Off the final boss the head and
 * shells swap in other sprites.
 */
#include "game/bosses/BossShell.h"

#include <cstdint>

#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/BossSegment.h"
#include "game/bosses/BossSupport.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(irandom_range)
GAME_BUILTIN(lengthdir_x)
GAME_BUILTIN(lengthdir_y)
GAME_BUILTIN(draw_self)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(shader_set)
GAME_BUILTIN(shader_reset)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(image_angle)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(image_blend)
GAME_BUILTIN_VARIABLE(bbox_left)
GAME_BUILTIN_VARIABLE(bbox_right)
GAME_BUILTIN_VARIABLE(bbox_top)
GAME_BUILTIN_VARIABLE(bbox_bottom)

namespace {

constexpr double kShadowAlpha = 0.25;
constexpr double kFlashFade = 2;          // alpha per second of real time
constexpr double kExplosionDepth = -11;
constexpr double kSmokeRing = 16;         // pixels from the shell's centre
constexpr int32_t kSmokePuffs = 3;
constexpr double kOpenAngle = -10;
constexpr double kCloseAngle = 24;
constexpr double kJawReach = 24;          // pixels ahead of the head
constexpr double kWhite = 255;
// The flash overlay: the sprite drawn as a solid shape.
constexpr int32_t kFlashShader = shd::sh_trail;

bool OrdinaryBoss() { return !boss::IsFinalBoss(); }

double Lx(CInstance* self, double length, double direction)
{
    return game::Call(bi::lengthdir_x, self, self, {length, direction}).Real();
}

double Ly(CInstance* self, double length, double direction)
{
    return game::Call(bi::lengthdir_y, self, self, {length, direction}).Real();
}

// turn is -1 for the left jaw and +1 for the right, so the jaws mirror each other. Example: at
// angle 0 with offset 24 they sit at -24 and 24; at the open angle -10 they sit at 10 and -10.
void PlaceJaws(CInstance* head, int32_t jaw, double turn)
{
    const double angle = game::Get(head, bv::image_angle).Real();
    // The tremble offset moves the jaws with the head's shaken drawing, which DrawHeadAt offsets
    // by the same amounts.
    const double jx = game::Get(head, bv::x).Real() + Lx(head, kJawReach, angle) +
                      game::Get(head, gv::mTrembleOffsetX).Real();
    const double jy = game::Get(head, bv::y).Real() + Ly(head, kJawReach, angle) +
                      game::Get(head, gv::mTrembleOffsetY).Real();
    const double jawAngle = angle + turn * game::Get(head, gv::mJawAngleOffset).Real();
    // Every instance of the jaw object that the With call reaches gets the same place, not only
    // the jaw this head made.
    boss::With(head, head, jaw, [&](CInstance* each, CInstance*) {
        game::Set(each, bv::x, jx);
        game::Set(each, bv::y, jy);
        game::Set(each, bv::image_angle, jawAngle);
    });
}

int32_t MakeJaw(CInstance* head, CInstance* other, int32_t object)
{
    const int32_t jaw = boss::Script(scr::instance_create, head, other,
                                     {game::Get(head, bv::x), game::Get(head, bv::y), object})
                            .Int();
    // Raising the depth by one draws the jaw before the head, so the head covers it.
    game::SetOf(jaw, bv::depth, game::GetOf(jaw, bv::depth).Real() + 1);
    return jaw;
}

void DrawHeadAt(CInstance* head, double alpha)
{
    // Frame 0 is drawn at scale 1 at the trembling position, ignoring image_index and the
    // instance's scale.
    game::Call(bi::draw_sprite_ext, head, head,
               {game::Get(head, bv::sprite_index), 0,
                game::Get(head, bv::x).Real() + game::Get(head, gv::mTrembleOffsetX).Real(),
                game::Get(head, bv::y).Real() + game::Get(head, gv::mTrembleOffsetY).Real(), 1, 1,
                game::Get(head, bv::image_angle), game::Get(head, bv::image_blend), alpha});
}

}  // namespace

void kwl_Object_o_BossBaseShell_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    boss::Script(scr::create_shadow, self, other, {game::Get(self, bv::id), kShadowAlpha});
    game::Set(self, gv::mFlashAlpha, 0);
}

void kwl_Object_o_BossBaseShell_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The bounding-box centre is used instead of x and y, so the debris and smoke centre on the
    // sprite as drawn.
    const double cx = (game::Get(self, bv::bbox_left).Real() + game::Get(self, bv::bbox_right).Real()) / 2;
    const double cy = (game::Get(self, bv::bbox_top).Real() + game::Get(self, bv::bbox_bottom).Real()) / 2;
    boss::Script(scr::instance_create, self, other, {cx, cy, obj::o_BossDetachedShell});
    const int32_t blast = boss::Script(scr::instance_create, self, other, {cx, cy, obj::o_MassiveExplodeFx}).Int();
    game::SetOf(blast, bv::depth, kExplosionDepth);
    // Three puffs 120 degrees apart from a random start of 0 to 120. Example: a start of 30 puts
    // them at 30, 150 and 270, each 16 px out.
    const double a = game::Call(bi::irandom_range, self, other, {0, 120}).Real();
    for (int32_t k = 0; k < kSmokePuffs; ++k) {
        const double direction = a + 120 * k;
        boss::Script(scr::spawn_smoke, self, other,
                     {cx + Lx(self, kSmokeRing, direction), cy + Ly(self, kSmokeRing, direction)});
    }
}

void kwl_Object_o_BossBaseShell_Step_1(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // No lower bound: the next flash sets it again, and the renderer draws
    // nothing at alpha 0 or less.
    game::Set(self, gv::mFlashAlpha, game::Get(self, gv::mFlashAlpha).Real() - boss::RealTime() * kFlashFade);
}

void kwl_Object_o_BossBaseShell_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::draw_self, self, other);
    game::Call(bi::shader_set, self, other, {kFlashShader});
    // image_alpha is borrowed for the overlay and set back to 1 afterward, so the plain draw in
    // the next frame stays opaque.
    game::Set(self, bv::image_alpha, game::Get(self, gv::mFlashAlpha));
    game::Call(bi::draw_self, self, other);
    game::Set(self, bv::image_alpha, 1);
    game::Call(bi::shader_reset, self, other);
}

void kwl_Object_o_BossBaseShell_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_BossTopShell_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    if (OrdinaryBoss())
        game::Set(self, bv::sprite_index, spr::spr_179);
}

void kwl_Object_o_BossTopShell_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_BossBottomShell_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    if (OrdinaryBoss())
        game::Set(self, bv::sprite_index, spr::spr_181);
}

void kwl_Object_o_BossBottomShell_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_BossHead_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mOpenAngle, kOpenAngle);
    game::Set(self, gv::mCloseAngle, kCloseAngle);
    game::Set(self, gv::mTrembleOffsetX, 0);
    game::Set(self, gv::mTrembleOffsetY, 0);
    // The jaws start at the closed angle.
    game::Set(self, gv::mJawAngleOffset, game::Get(self, gv::mCloseAngle));
    MakeJaw(self, other, obj::o_BossJawL);
    MakeJaw(self, other, obj::o_BossJawR);
    game::Set(self, gv::mColorVal, kWhite);
    game::Set(self, gv::mPrevColorVal, kWhite);
    if (OrdinaryBoss())
        game::Set(self, bv::sprite_index, spr::spr_183);
}

void kwl_Object_o_BossHead_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // The jaws are placed before the tint, using the head's position at this point in its step.
    PlaceJaws(self, obj::o_BossJawL, -1);
    PlaceJaws(self, obj::o_BossJawR, 1);
    boss::ApplyGrey(self);
}

void kwl_Object_o_BossHead_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    DrawHeadAt(self, 1);
    game::Call(bi::shader_set, self, other, {kFlashShader});
    // The second pass draws the same sprite through the flash shader. At mFlashAlpha 0 or below it
    // shows nothing.
    DrawHeadAt(self, game::Get(self, gv::mFlashAlpha).Real());
    game::Call(bi::shader_reset, self, other);
}

void kwl_Object_o_BossHead_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
