#include "game/screens/LevelSelectChar.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/screens/LevelButtonPlaces.h"
#include "game/screens/LevelWorlds.h"

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(FALL)
GAME_BUILTIN_VARIABLE(IDLE)
GAME_BUILTIN_VARIABLE(LAND)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_speed)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// The states; IDLE, LAND and FALL also index the animations.
constexpr int kIdle = 0;
constexpr int kLand = 1;
constexpr int kFall = 2;
// Phases within a state.
constexpr int kEntering = 0;
constexpr int kRunning = 1;
constexpr int kLeaving = 2;

constexpr double kFallsPerSecond = 5;  // a fall lasts 0.2 s of game time
constexpr double kLandingFlashAlpha = 0.2;
constexpr double kLandingFlashSeconds = 0.35;

int Int(CInstance* self, const CodeVariableRef& variable) { return int(game::Get(self, variable).Real()); }

game::Value Animation(CInstance* self, const CodeVariableRef& which)
{
    return game::Get(self, gv::mSprites, Int(self, which));
}

void Play(CInstance* self, const CodeVariableRef& which)
{
    game::Set(self, bv::sprite_index, Animation(self, which));
    game::Set(self, bv::image_index, 0);
    game::Set(self, bv::image_speed, game::Get(self, gv::mSpeed, Int(self, which)));
}

void Idle(CInstance* self, CInstance* other)
{
    if (Int(self, gv::mInnerState) == kEntering) {
        game::Set(self, gv::mInnerState, kRunning);
        // A landing still playing is left to end.
        if (!game::Equal(game::Get(self, bv::sprite_index), Animation(self, bv::LAND)))
            game::Set(self, bv::sprite_index, Animation(self, bv::IDLE));
    }
    if (Int(self, gv::mInnerState) == kRunning)
        game::Set(self, bv::y, screens::LevelButtonCentreY(self, other, Int(self, gv::mButtonIndex)));
    if (Int(self, gv::mInnerState) == kLeaving) {
        game::Set(self, gv::mInnerState, kEntering);
        game::Set(self, gv::mState, game::Get(self, gv::mNextState));
    }
}

// The highlight moves onto the new level and pulses anew; the backdrop
// becomes the new level's world.
void Land(CInstance* self, CInstance* other)
{
    game::Set(self, gv::mInnerState, kEntering);
    game::Set(self, gv::mState, game::Get(self, gv::mNextState));
    Play(self, bv::LAND);
    game::CallScript(scr::camera_flash, self, other, {kLandingFlashAlpha, kLandingFlashSeconds});
    const game::Value level = game::Get(self, gv::mButtonIndex);
    const int32_t highlight = game::GetOf(obj::o_LevelSelector, gv::mHighlight).Int();
    game::SetOf(highlight, gv::mButtonIndex, level);
    game::SetOf(highlight, bv::visible, true);
    game::SetOf(highlight, gv::mElapsed, 0);
    screens::ShowWorldBackdrop(self, other, game::GetOf(obj::o_LevelSelector, gv::worldNum, level.Int()).Int());
    game::CallScript(scr::play_audio, self, other, {snd::snd_37, 500, false, 1});
}

// A straight fall at constant speed; both ends are read anew each step, so
// the fall follows the scrolling map and stands still while the game is paused.
void Fall(CInstance* self, CInstance* other)
{
    if (Int(self, gv::mInnerState) == kEntering) {
        game::Set(self, gv::mInnerState, kRunning);
        Play(self, bv::FALL);
        game::Set(self, gv::mT, 0);
    }
    if (Int(self, gv::mInnerState) == kRunning) {
        double t = game::Get(self, gv::mT).Real() + game::Global(gv::dt).Real() * kFallsPerSecond;
        if (game::Greater(t, 1)) {
            t = 1;
            game::Set(self, gv::mInnerState, kLeaving);
            game::Set(self, gv::mNextState, game::Get(self, bv::IDLE));
        }
        game::Set(self, gv::mT, t);
        const double from = screens::LevelButtonCentreY(self, other, Int(self, gv::mButtonSrcIndex));
        const double to = screens::LevelButtonCentreY(self, other, Int(self, gv::mButtonIndex));
        game::Set(self, bv::y, (1 - t) * from + t * to);
    }
    if (Int(self, gv::mInnerState) == kLeaving)
        Land(self, other);
}

}  // namespace

void kwl_Object_o_LevelSelectChar_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::IDLE, kIdle);
    game::Set(self, bv::LAND, kLand);
    game::Set(self, bv::FALL, kFall);
    const std::string name = std::string("s_") + game::GetOf(obj::o_SaveData, gv::charName).Text();
    const struct {
        int which;
        const char* suffix;
        double speed;
    } animations[] = {{kIdle, "_idle", 0.14}, {kLand, "_land", 0.3}, {kFall, "_fall", 0.4}};
    for (const auto& a : animations) {
        game::Set(self, gv::mSprites, game::Call(bi::asset_get_index, self, other, {(name + a.suffix).c_str()}), a.which);
        game::Set(self, gv::mSpeed, a.speed, a.which);
    }
    game::Set(self, bv::sprite_index, Animation(self, bv::IDLE));
    game::Set(self, bv::image_speed, game::Get(self, gv::mSpeed, kIdle));
    game::Set(self, gv::mButtonSrcIndex, 0);
    game::Set(self, gv::mButtonIndex, 0);
    game::Set(self, gv::mT, 0);
    game::Set(self, gv::mState, kIdle);
    game::Set(self, gv::mInnerState, kEntering);
    game::Set(self, gv::mNextState, kIdle);
}

// Within a state the phases are tried one after the other in the same
// step, so a phase change made by one is seen by the next; a new state
// starts in the next step.
void kwl_Object_o_LevelSelectChar_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::x, screens::LevelButtonCentreX(self, other, Int(self, gv::mButtonIndex)));
    const game::Value state = game::Get(self, gv::mState);
    if (game::Equal(state, game::Get(self, bv::IDLE)))
        Idle(self, other);
    else if (game::Equal(state, game::Get(self, bv::FALL)))
        Fall(self, other);
}

void kwl_Object_o_LevelSelectChar_Other_7(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    if (game::Equal(game::Get(self, bv::sprite_index), Animation(self, bv::LAND)))
        Play(self, bv::IDLE);
}

void kwl_Object_o_LevelSelectChar_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
