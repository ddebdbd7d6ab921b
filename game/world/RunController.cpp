/*
 * The o_GameLogic events and scripts of a run. Create sets the scroll, bullet, spike-delay and
 * score fields and, only in rm::game, creates the platform spawner first, then the ceiling and
 * floor spike rows, the distance counter and the start label. Step_0 answers the pause key and
 * fires the volleys that bulletElapsed has earned. Step_1 computes the dY that other objects read
 * through get_dY and sets the background parallax, and Step_2 copies the score and ends story
 * level 0's opening hold. pause_scrolling writes the flag that Step_1 reads.
 */
#include "game/world/RunController.h"

#include <algorithm>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ViewCompat.h"
#include "game/player/CharacterState.h"
#include "game/player/InputQueries.h"
#include "game/foundation/WithEach.h"
#include "game/world/ReadOrZero.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(layer_get_id)
GAME_BUILTIN(layer_vspeed)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(string)
GAME_BUILTIN(surface_free)
GAME_BUILTIN_VARIABLE(room)

namespace {

// Stored in mScreenShotSurface when no surface is held.
constexpr int32_t kNoone = -4;
constexpr double kScrollSpeed = -100;      // px/s, upwards
constexpr double kStartRamp = 0.5;         // the world starts at half speed ...
constexpr double kRampPerSecond = 0.5;     // ... and reaches full speed in a second
constexpr double kBulletInterval = 1.25;   // s between volleys
constexpr double kSpikeDelay = 0.35;       // s before a spike platform's spikes arm
constexpr double kBossFactor = 0.8;        // scroll of a boss stage without a spawner
constexpr double kBackgroundParallax = 0.35;
// Height of the play area; the floor spikes go kBottomSpikesBelow further down.
constexpr double kPlayAreaHeight = 320;
constexpr double kBottomSpikesBelow = 35;  // the bottom row sits this far under the play area
constexpr double kPauseMenuAbove = 50;
constexpr double kTutorialMeters = 3;      // story level 0 holds until the player passes this
constexpr int kVolleySound = 16;
constexpr int kVolleyPriority = 40;
// Arguments for event_perform: user event 0 within the other events.
constexpr int kUserEvent0 = 10;
constexpr int kOtherEvents = 7;


bool IsEndless(CInstance* self, CInstance* other)
{
    return game::CallScript(scr::is_endless, self, other).Bool();
}

// Story level 0, played outside endless mode, opens with the world held.
bool IsOpeningLevel(CInstance* self, CInstance* other)
{
    // The level index reads as 0 when o_GlobalVars does not exist, so the check then depends only
    // on endless mode.
    return game::Equal(world::ReadOrZero(obj::o_GlobalVars, gv::selectedLevelIndex), 0) && !IsEndless(self, other);
}

// A spawner's mScrollSpeedMod wins. Without a spawner, a boss level that is not the final boss
// scrolls at 0.8 and any other level at 1.
double LevelFactor(CInstance* self, CInstance* other)
{
    if (game::Exists(self, other, obj::o_PlatformSpawner))
        return game::GetOf(obj::o_PlatformSpawner, gv::mScrollSpeedMod).Real();
    if (game::Global(gv::hasBossThisLevel).Bool() && !game::Global(gv::isFinalBoss).Bool())
        return kBossFactor;
    return 1;
}

// With a pause container open, unpauses through game_pause 0 and destroys every container.
// Otherwise, unless the game is already paused, creates one 50 px above the screen centre.
void TogglePauseMenu(CInstance* self, CInstance* other)
{
    if (game::Exists(self, other, obj::o_UIPauseContainer)) {
        game::CallScript(scr::game_pause, self, other, {0});
        player_with::Each(self, other, obj::o_UIPauseContainer, [](CInstance* menu, CInstance* with) {
            game::Call(bi::instance_destroy, menu, with);
            return true;
        });
        return;
    }
    // Paused by some other screen: the pause key is not ours to answer.
    if (game::Global(gv::pause).Bool())
        return;
    const game::Value cx = game::CallScript(scr::get_screencenter_x, self, other);
    const game::Value cy = game::CallScript(scr::get_screencenter_y, self, other);
    game::Run(kwl_Script_instance_create, self, other, {cx, cy.Real() - kPauseMenuAbove, obj::o_UIPauseContainer});
}

// Sends user event 0 to every bullet spawner, then plays a single volley sound unless the player
// is dead.
void FireVolley(CInstance* self, CInstance* other)
{
    if (!game::Exists(self, other, obj::o_BulletSpawner))
        return;
    player_with::Each(self, other, obj::o_BulletSpawner, [](CInstance* spawner, CInstance* with) {
        game::Call(bi::event_perform, spawner, with, {kOtherEvents, kUserEvent0});
        return true;
    });
    if (!game::Run(kwl_Script_is_player_dead, self, other).Bool())
        game::CallScript(scr::play_audio, self, other, {kVolleySound, kVolleyPriority, 0, 1});
}

void SetArrows(int shown) { game::SetOf(obj::o_Player, gv::mDrawArrows, shown); }

}  // namespace

void kwl_Object_o_GameLogic_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::scrollSpeed, kScrollSpeed);
    game::Set(self, gv::scrollSpeedModifier, 1);
    game::Set(self, gv::initialScrollSpeedModifier, kStartRamp);
    game::Set(self, gv::dY, 0);
    game::Set(self, gv::pauseScrolling, 0);
    game::Set(self, gv::bulletInterval, kBulletInterval);
    // Elapsed starts at the interval, so the first Step_0 fires a volley at once: 1.25 + dt is not
    // below 1.25.
    game::Set(self, gv::bulletElapsed, game::Get(self, gv::bulletInterval));
    game::Set(self, gv::spikeDelay, kSpikeDelay);
    // The viewport set-up gives the band above the play area; before it has
    // run there is none.
    const game::Value band = game::Global(gv::topOffset);
    game::Set(self, gv::topOffset, band.IsUndefined() ? game::Value(0) : band);
    game::Set(self, gv::playerScore, 0);
    game::Set(self, gv::collectedCoins, 0);
    game::Set(self, gv::destroyedBossShells, 0);
    // Other rooms stop here and leave mScreenShotSurface unset, which Destroy reads as undefined.
    if (game::Get(self, bv::room).Int() != rm::game)
        return;

    // The spawner's Create runs the level set-up and the pre-scroll, whose
    // opening spawn makes the player; everything below comes after it.
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_PlatformSpawner});
    const double centre = game::Run(kwl_Script___view_get, self, other, {2, 0}).Real() / 2;
    const double top = game::Get(self, gv::topOffset).Real();
    game::Run(kwl_Script_instance_create, self, other, {centre, top, obj::o_SpikeDown});
    // The floor row sits at top + 320 + 35, for example at y 355 when topOffset is 0.
    game::Run(kwl_Script_instance_create, self, other,
              {centre, top + kPlayAreaHeight + kBottomSpikesBelow, obj::o_SpikeUp});
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_DistanceCounter});
    game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_GameStartLabel});
    game::Set(self, gv::mScreenShotSurface, kNoone);
    game::Set(self, gv::mScreenShotSaved, 0);
    game::Set(self, gv::mTutorialPaused, 0);
    // The arrows and the scroll hold stay until Step_2 sees the player past kTutorialMeters.
    if (IsOpeningLevel(self, other)) {
        SetArrows(1);
        game::Run(kwl_Script_pause_scrolling, self, other, {1});
    }
}

void kwl_Object_o_GameLogic_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Outside the play room the share surface was never set up.
    const game::Value surface = game::Get(self, gv::mScreenShotSurface);
    if (surface.IsUndefined())
        return;
    // Only a real surface is freed, and resetting to kNoone keeps a second Destroy from freeing it
    // again.
    if (!game::Equal(surface, kNoone))
        game::Call(bi::surface_free, self, other, {surface});
    game::Set(self, gv::mScreenShotSurface, kNoone);
}

void kwl_Object_o_GameLogic_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The pause key is ignored while o_DoDesaturation exists.
    if (game::Run(kwl_Script_is_pause_pressed, self, other).Bool() && !game::Exists(self, other, obj::o_DoDesaturation))
        TogglePauseMenu(self, other);

    game::Set(self, gv::bulletElapsed, game::Get(self, gv::bulletElapsed).Real() + game::Global(gv::dt).Real());
    const game::Value interval = game::Get(self, gv::bulletInterval);
    // An interval of no length would never let the loop end.
    if (!game::Greater(interval, 0))
        return;
    // Catches up on every whole interval: an elapsed 2.6 with an interval of 1.25 fires two
    // volleys and keeps 0.1.
    while (!game::Less(game::Get(self, gv::bulletElapsed), interval)) {
        game::Set(self, gv::bulletElapsed, game::Get(self, gv::bulletElapsed).Real() - interval.Real());
        FireVolley(self, other);
    }
}

void kwl_Object_o_GameLogic_Step_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // While the scroll is held the ramp is not raised, so scrolling resumes at the speed it had.
    if (game::Get(self, gv::pauseScrolling).Bool()) {
        game::Set(self, gv::dY, 0);
    } else {
        const double factor = LevelFactor(self, other);
        const double dt = game::Global(gv::dt).Real();
        const double ramp = game::Get(self, gv::initialScrollSpeedModifier).Real();
        // Example at the start: 0.0167 × -100 × 1 × 0.5 × 1 × 1 gives -0.835 px this step,
        // upwards.
        game::Set(self, gv::dY,
                  dt * game::Get(self, gv::scrollSpeed).Real() * game::Get(self, gv::scrollSpeedModifier).Real() * ramp *
                      world::ReadOrZero(obj::o_GlobalVars, gv::scrollSpeedModifier).Real() * factor);
        // Raised after use: the first scrolling step moves at the start ramp.
        game::Set(self, gv::initialScrollSpeedModifier, std::min(ramp + dt * kRampPerSecond, 1.0));
    }
    const game::Value layer = game::Call(bi::layer_get_id, self, other, {"Background"});
    // The background layer scrolls at 35% of the world's movement per step.
    game::Call(bi::layer_vspeed, self, other, {layer, game::Get(self, gv::dY).Real() * kBackgroundParallax});
}

void kwl_Object_o_GameLogic_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Without a distance counter the score keeps its last value.
    if (game::Exists(self, other, obj::o_DistanceCounter))
        game::Set(self, gv::playerScore, game::GetOf(obj::o_DistanceCounter, gv::mPlayerMeters));
    // The opening hold ends once, when the player has climbed past it;
    // holds that others start later are theirs to release.
    if (IsOpeningLevel(self, other) && game::Get(self, gv::pauseScrolling).Bool() &&
        !game::Get(self, gv::mTutorialPaused).Bool() && game::Greater(game::Get(self, gv::playerScore), kTutorialMeters)) {
        // Set once, so this release never repeats within the run.
        game::Set(self, gv::mTutorialPaused, 1);
        SetArrows(0);
        game::Run(kwl_Script_pause_scrolling, self, other, {0});
    }
}

void kwl_Object_o_GameLogic_Other_4(CInstance*, CInstance*) { GAME_ROUTINE(); }

void kwl_Object_o_GameLogic_Other_10(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, gv::collectedCoins, game::Get(self, gv::collectedCoins).Real() + 1);
}

// Endless runs only: logs the score, and raises o_SaveData's highscore when the score is greater.
void kwl_Object_o_GameLogic_Other_11(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!IsEndless(self, other))
        return;
    const game::Value score = game::Get(self, gv::playerScore);
    const std::string line = std::string(">>>>>>>>Upload Score: ") + game::Call(bi::string, self, other, {score}).Text();
    game::Call(bi::show_debug_message, self, other, {line.c_str()});
    if (game::Greater(score, world::ReadOrZero(obj::o_SaveData, gv::highscore)))
        game::SetOf(obj::o_SaveData, gv::highscore, score);
}

void kwl_Object_o_GameLogic_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_Scrollables_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

RValue& kwl_Script_pause_scrolling(CInstance*, CInstance*, RValue& result, int argc, RValue** args)
{
    GAME_ROUTINE();
    // Argument 0 goes to the controller, and Step_1 reads it at its next run.
    game::SetOf(obj::o_GameLogic, gv::pauseScrolling, game::Arg(argc, args, 0));
    return game::Return(result, 0);
}

RValue& kwl_Script_get_dY(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, world::ReadOrZero(obj::o_GameLogic, gv::dY));
}

RValue& kwl_Script_get_game_mode(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // Compares the room of the calling instance.
    return game::Return(result, game::Get(self, bv::room).Int() == rm::game ? "NormalMode" : "NULL");
}

RValue& kwl_Script_remove_ingame_buttons(CInstance*, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    return game::Return(result, 0);
}
