/*
 * Explodes the beaten body one segment at a time, from the tail down to the head. Create starts at
 * the last part index and primes the timer to a full interval, so the first explosion comes in the
 * first step. From then on, one comes every 0.15 s of dt2, each with a slightly higher pitch.
 * Segments above index 0 are hidden and replaced by a debris piece with a small blast. Index 0 is
 * the head: it hides the head and jaws, throws three debris pieces and a larger blast, then
 * destroys this stage and arranges the closing blast. Each step, Drift moves the parts not yet
 * exploded, and the body, towards the screen centre.
 */
#include "game/bosses/BossNodeDeath.h"

#include <algorithm>
#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/WhiteScreen.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(random_range)
GAME_BUILTIN(lengthdir_x)
GAME_BUILTIN(lengthdir_y)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

constexpr double kExplosionInterval = 0.15;
constexpr double kPitchStep = 0.0125;
constexpr double kDriftRate = 4;
constexpr int kSegmentSound = 8;
constexpr int kHeadSound = 24;
constexpr int kBlastSound = 20;
constexpr int kClosingBlastSound = 26;
constexpr double kClosingBlastDelay = 0.12;
constexpr int kExplosionPriority = 50;
constexpr int kBlastPriority = 55;
constexpr double kSmokeDepth = -12;
constexpr int kSmokeGrey = 60;
constexpr int kRingPuffs = 5;
constexpr double kRingStep = 72;

// Holds the size of one explosion: the shake, the smoke ring's radius and puff count, and the
// particle count.
struct Blast {
    double shakeIntensity;
    double shakeSeconds;
    double ringRadius;
    int smokeCount;
    int particles;
};
// Small blast for each body segment; the head uses the larger one below.
constexpr Blast kSegmentBlast{0.007, 0.125, 16, 7, 10};
constexpr Blast kHeadBlast{0.02, 0.25, 20, 14, 20};

int32_t Node(CInstance* self)
{
    // Gives the part at mLastNodeIndex in the body's mParts, which is the next part to explode.
    return game::GetOf(obj::o_Boss, gv::mParts, game::Get(self, gv::mLastNodeIndex).Int()).Int();
}

int32_t Debris(CInstance* self, CInstance* other, int32_t node, int32_t sprite)
{
    const int32_t piece =
        game::CallScript(scr::instance_create, self, other, {game::GetOf(node, bv::x), game::GetOf(node, bv::y), obj::o_BossDebris})
            .Int();
    game::SetOf(piece, bv::sprite_index, sprite);
    return piece;
}

// The shake, a ring of five grey smoke puffs around the piece at a random
// turn, and the black particles thrown from it.
void Explode(CInstance* self, CInstance* other, int32_t piece, const Blast& blast)
{
    game::CallScript(scr::camera_shake, self, other, {blast.shakeIntensity, blast.shakeSeconds, true});
    const double px = game::GetOf(piece, bv::x).Real();
    const double py = game::GetOf(piece, bv::y).Real();
    // Five puffs 72 degrees apart make a full circle at a random turn. For example, a turn of 10
    // gives 10, 82, 154, 226 and 298.
    const double turn = game::Call(bi::random_range, self, other, {0, 360}).Real();
    const game::Value grey = game::Call(bi::make_colour_rgb, self, other, {kSmokeGrey, kSmokeGrey, kSmokeGrey});
    for (int i = 0; i < kRingPuffs; ++i) {
        const double angle = turn + kRingStep * i;
        const double dx = game::Call(bi::lengthdir_x, self, other, {blast.ringRadius, angle}).Real();
        const double dy = game::Call(bi::lengthdir_y, self, other, {blast.ringRadius, angle}).Real();
        game::CallScript(scr::spawn_smoke, self, other, {px + dx, py + dy, blast.smokeCount, kSmokeDepth, grey});
    }
    game::CallScript(scr::spawn_particles, self, other, {blast.particles, px, py, obj::o_BossBlackParticle, -20});
}

void ExplodeSegment(CInstance* self, CInstance* other, int32_t node)
{
    // The pitch rises before each explosion, so the first segment plays at 1.0125 and the tenth at
    // 1.125.
    game::CallScript(scr::play_audio, self, other, {kSegmentSound, kExplosionPriority, false, game::Get(self, gv::mPitch)});
    game::SetOf(node, bv::visible, false);
    Explode(self, other, Debris(self, other, node, spr::spr_177), kSegmentBlast);
}

void HideHead(CInstance* self, CInstance* other)
{
    for (const int32_t object : {obj::o_BossHead, obj::o_BossJawL, obj::o_BossJawR})
        if (game::Exists(self, other, object))
            game::SetOf(object, bv::visible, false);
}

void ExplodeHead(CInstance* self, CInstance* other, int32_t node)
{
    game::CallScript(scr::play_audio, self, other, {kHeadSound, kExplosionPriority, false, 1});
    game::CallScript(scr::play_audio, self, other, {kHeadSound, kExplosionPriority, false, 1.15});
    game::SetOf(node, bv::visible, false);
    HideHead(self, other);
    const int32_t piece = Debris(self, other, node, spr::spr_182);
    Debris(self, other, node, spr::spr_184);
    Debris(self, other, node, spr::spr_185);
    Explode(self, other, piece, kHeadBlast);
    // The calls after this line still run in this routine, and so does the rest of the calling
    // Step.
    game::Call(bi::instance_destroy, self, other);
    game::CallScript(scr::play_audio, self, other, {kBlastSound, kBlastPriority, false, 1.2});
    // The pause holds game time at 0, so a delay counted in game time would
    // never come due: the white screen, which counts real time for the
    // rest of the sequence, brings the closing blast in.
    if (!white_screen::ScheduleClosingBlast(self, other, kClosingBlastDelay))
        game::CallScript(scr::play_audio_delayed, self, other,
                         {kClosingBlastSound, kBlastPriority, false, 1, kClosingBlastDelay});
}

// The body keeps closing in on the screen centre with its last live
// segment; segments already gone stay where they exploded.
void Drift(CInstance* self, CInstance* other)
{
    // Moves a fraction of the gap equal to 4 times dt2 each step, about 0.067 at 1/60 s.
    const double rate = kDriftRate * game::Global(gv::dt2).Real();
    const int32_t node = Node(self);
    const double dx = (game::CallScript(scr::get_screencenter_x, self, other).Real() - game::GetOf(node, bv::x).Real()) * rate;
    const double dy = (game::CallScript(scr::get_screencenter_y, self, other).Real() - game::GetOf(node, bv::y).Real()) * rate;
    const int32_t last = game::Get(self, gv::mLastNodeIndex).Int();
    // The loop covers indexes 0 to last inclusive, the parts not yet exploded. Higher indexes have
    // already exploded and stay in place.
    for (int32_t i = 0; i <= last; ++i) {
        const int32_t segment = game::GetOf(obj::o_Boss, gv::mParts, i).Int();
        game::SetOf(segment, bv::x, game::GetOf(segment, bv::x).Real() + dx);
        game::SetOf(segment, bv::y, game::GetOf(segment, bv::y).Real() + dy);
    }
    // The body instance moves by the same amount, so it keeps its offset from its parts.
    game::SetOf(obj::o_Boss, bv::x, game::GetOf(obj::o_Boss, bv::x).Real() + dx);
    game::SetOf(obj::o_Boss, bv::y, game::GetOf(obj::o_Boss, bv::y).Real() + dy);
}

}  // namespace

void kwl_Object_o_BossNodeDeath_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Without a body the stage ends in its first step.
    const bool body = game::Exists(self, other, obj::o_Boss);
    // The max keeps the index at 0 when the part list is empty.
    game::Set(self, gv::mLastNodeIndex, body ? std::max(0.0, game::GetOf(obj::o_Boss, gv::mPartsCount).Real() - 1) : 0);
    game::Set(self, gv::mTimeInterval, kExplosionInterval);
    // Starting equal to the interval makes the first step explode at once.
    game::Set(self, gv::mElapsed, kExplosionInterval);
    game::Set(self, gv::mPitch, 1);
}

void kwl_Object_o_BossNodeDeath_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // With the body gone, the stage removes itself without exploding anything.
    if (!game::Exists(self, other, obj::o_Boss)) {
        game::Call(bi::instance_destroy, self, other);
        return;
    }
    game::Set(self, gv::mElapsed, game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt2).Real());
    // At most one explosion per step. The leftover time carries over through the subtraction
    // below.
    if (!game::Less(game::Get(self, gv::mElapsed), game::Get(self, gv::mTimeInterval))) {
        game::Set(self, gv::mPitch, game::Get(self, gv::mPitch).Real() + kPitchStep);
        // Index 0 is treated as the head; every higher index is a plain segment.
        if (game::Greater(game::Get(self, gv::mLastNodeIndex), 0))
            ExplodeSegment(self, other, Node(self));
        else
            ExplodeHead(self, other, Node(self));
        // The index stops at 0, since the head is the last part.
        game::Set(self, gv::mLastNodeIndex, std::max(0.0, game::Get(self, gv::mLastNodeIndex).Real() - 1));
        game::Set(self, gv::mElapsed, game::Get(self, gv::mElapsed).Real() - game::Get(self, gv::mTimeInterval).Real());
    }
    Drift(self, other);
}

void kwl_Object_o_BossNodeDeath_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
