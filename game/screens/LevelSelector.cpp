/*
 * Drives the level map: the create event builds 27 buttons in a column 62 apart, with the walker
 * and the highlight, ticks the levels the save has revealed and opens scrolled so the selected
 * button sits at mStartY. The instance's own y is the scroll wanted and mTargetY the scroll shown.
 * The begin step eases the shown scroll toward the wanted one, moves every button to its ystart
 * plus mTargetY, and turns held up or down into steps of the selection and of y. The step event
 * runs user event 0 while the save's progress is ahead of mLevelsUnlocked, and that event writes
 * the save so it runs once per reveal.
 */
#include "game/screens/LevelSelector.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/DelayedAction.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ScriptArrays.h"
#include "game/player/InputQueries.h"
#include "game/screens/LevelButton.h"
#include "game/screens/LevelButtonPlaces.h"
#include "game/screens/LevelWorlds.h"
#include "game/tween/TweenScripts.h"
#include "runner/object/InstanceList.h"

GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(layer_get_id)
GAME_BUILTIN(layer_y)
GAME_BUILTIN(random_range)
GAME_BUILTIN(show_debug_message)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN(string)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(ystart)

namespace {

// Gap between neighbouring buttons; it is also copied to mBtnDistApart, the wanted-scroll change
// of one selection move.
constexpr double kButtonSpacing = 62;
constexpr double kStartAboveCentre = 50;
constexpr double kScrollReserve = 200;
// Share of the gap between wanted and shown scroll that the begin step closes per unit of dt.
constexpr double kScrollEase = 10;
constexpr double kParallax = 0.2;
constexpr double kPathGrowth = 3;
constexpr double kFirstRepeat = 0.5;
constexpr double kRepeat = 0.2;
constexpr double kFastRepeat = 0.1;
constexpr int kMovesBeforeFastRepeat = 5;
// Progress value that means every level of the column is cleared; it equals kLevelCount.
constexpr int kFinalProgress = 27;
// event_perform with type 7 and number 10 runs this object's Other_10 at once.
constexpr int kUserEvent = 7;
constexpr int kRevealEvent = 10;
constexpr int kWhite = 16777215;
constexpr double kRevealDelay = 0.5;
constexpr double kBorderKick = 20;
constexpr double kBorderEaseSeconds = 0.35;

int32_t Button(CInstance* self, int level) { return game::Get(self, gv::mButtons, level).Int(); }

// Until PlaceButtons first runs, this is the creation place, mStartY + level*62.
double ButtonY(CInstance* self, int level) { return game::GetOf(Button(self, level), bv::y).Real(); }

int Count(CInstance* self) { return foundation::ArrayLength(game::Get(self, gv::mButtons)); }

// A level index read from the save, held to the column: a damaged save
// still opens the map.
int HeldLevel(double level) { return int(std::clamp(level, 0.0, double(screens::kLevelCount - 1))); }

int World(CInstance* self, int level) { return game::Get(self, gv::worldNum, level).Int(); }

int Number(CInstance* self, const CodeVariableRef& variable) { return int(game::Get(self, variable).Real()); }

double SaveNumber(const CodeVariableRef& variable) { return game::GetOf(obj::o_SaveData, variable).Real(); }

// Progress values of the save as whole numbers from 0 to 27: a damaged save
// neither indexes outside the column nor starts a reveal it cannot end.
double SaveProgress(const CodeVariableRef& variable)
{
    // Flooring comes first: 4.7 becomes 4, -3 becomes 0 and 40 becomes 27.
    return std::clamp(std::floor(SaveNumber(variable)), 0.0, double(kFinalProgress));
}


double HalfButtonWidth(CInstance* self, CInstance* other)
{
    return game::Call(bi::sprite_get_width, self, other, {spr::spr_317}).Real() / 2;
}

// Lower limit of the wanted scroll y; the begin step holds y between it and 0, where 0 leaves the
// first button at mStartY. With mStartY 130 it is -(130 + 27*62 - 200) = -1604, which puts button
// 26 at 130 + 1612 - 1604 = 138.
double LowestScroll(CInstance* self)
{
    return -(game::Get(self, gv::mStartY).Real() + Count(self) * kButtonSpacing - kScrollReserve);
}

void Debug(CInstance* self, CInstance* other, const std::string& line)
{
    game::Call(bi::show_debug_message, self, other, {line.c_str()});
}

// Every button stands at its place in the column, shifted by the shown scroll.
void PlaceButtons(CInstance* self)
{
    // The shown scroll mTargetY is used, not the wanted y, so the buttons glide while y jumps by
    // 62 per move.
    const double scroll = game::Get(self, gv::mTargetY).Real();
    for (int i = 0; i < Count(self); ++i) {
        const int32_t button = Button(self, i);
        game::SetOf(button, bv::y, game::GetOf(button, bv::ystart).Real() + scroll);
    }
}

// Needs worldNum and mStartY already set. Each button sits one depth unit in front of the
// selector. Indexes 19 and 26 get a boss. A separator goes on each button whose world differs from
// the one above, which with the world starts in LevelWorlds means indexes 8, 14, 20, 24 and 26.
void MakeButtons(CInstance* self, CInstance* other)
{
    const double left = game::Run(kwl_Script_get_screencenter_x, self, other).Real() - HalfButtonWidth(self, other);
    const double top = game::Get(self, gv::mStartY).Real();
    const double depth = game::Get(self, bv::depth).Real();
    for (int i = 0; i < screens::kLevelCount; ++i) {
        const game::Value id =
            game::Run(kwl_Script_instance_create, self, other, {left, top + i * kButtonSpacing, obj::o_LevelButton});
        game::Set(self, gv::mButtons, id, i);
        CInstance* button = Instance_FindById(id.Int());
        game::Set(button, bv::depth, depth - 1);
        game::Set(button, gv::mLevelIndex, i);
        if (i == 19 || i == 26)
            game::Set(button, gv::mHasBoss, true);
        if (i > 0 && World(self, i) != World(self, i - 1))
            game::Set(button, gv::mToDrawSeparator, true);
        screens::ShowPlainLook(button, other, World(self, i));
    }
}

// Revealed levels are open and ticked, the rest locked.
void OpenRevealedLevels(CInstance* self, CInstance* other)
{
    const int n = Count(self);
    const int unlocked = Number(self, gv::mLevelsUnlocked);
    for (int i = 0; i < n; ++i) {
        CInstance* button = Instance_FindById(Button(self, i));
        // A level is open when its index is at most mLevelsUnlocked: with 4 unlocked, buttons 0 to
        // 4 are open and ticked, and 5 onward are locked.
        game::Set(button, gv::mDisabled, i > unlocked);
        if (i <= unlocked)
            screens::ShowTickedLook(button, other, World(self, i));
    }
}

// The walker is created at the selector's position, then moved to the centre of the chosen button
// and set two depth units in front of the selector, one in front of the buttons.
void MakeWalker(CInstance* self, CInstance* other, int level)
{
    const game::Value walker = game::Run(kwl_Script_instance_create, self, other,
                                         {game::Get(self, bv::x), game::Get(self, bv::y), obj::o_LevelSelectChar});
    game::Set(self, gv::mChar, walker);
    game::SetOf(walker.Int(), bv::x, screens::LevelButtonCentreX(self, other, level));
    game::SetOf(walker.Int(), bv::y, screens::LevelButtonCentreY(self, other, level));
    game::SetOf(walker.Int(), bv::depth, game::Get(self, bv::depth).Real() - 2);
    game::SetOf(walker.Int(), gv::mButtonIndex, level);
}

// True only when the save is ahead of mLevelsUnlocked and short of 27, the case where Other_10
// creates a reveal effect for a new button.
bool RevealPending(CInstance* self)
{
    const double progress = SaveProgress(gv::levelProgress);
    return game::Greater(progress, game::Get(self, gv::mLevelsUnlocked)) && game::Less(progress, kFinalProgress);
}

void MakeHighlight(CInstance* self, CInstance* other, int level)
{
    const game::Value highlight =
        game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_LevelButtonHighlight});
    game::Set(self, gv::mHighlight, highlight);
    game::SetOf(highlight.Int(), gv::mButtonIndex, level);
    if (RevealPending(self))
        game::SetOf(highlight.Int(), bv::visible, false);
}

// The column opens scrolled to the selection, with no easing.
void ScrollToSelection(CInstance* self, int level)
{
    // ButtonY(level) is still mStartY + level*62, so the scroll is y - level*62: from y 0, level 5
    // gives -310, which brings that button to mStartY. LowestScroll caps it for the last levels.
    double scroll = game::Get(self, bv::y).Real() + game::Get(self, gv::mStartY).Real() - ButtonY(self, level);
    scroll = std::max(LowestScroll(self), scroll);
    game::Set(self, bv::y, scroll);
    // The shown scroll and the path end move by the same d, so the column opens in place with the
    // line still ending under the furthest revealed button.
    const double d = scroll - game::Get(self, gv::mTargetY).Real();
    game::Set(self, gv::mTargetY, game::Get(self, gv::mTargetY).Real() + d);
    game::Set(self, gv::mEndY, game::Get(self, gv::mEndY).Real() + d);
}

// Each spike border jumps out and eases back.
void KickBorders(CInstance* self, CInstance* other)
{
    // Runs on every instance of both border objects; each one's mOffset is set to 20 and tweened
    // back to 0 over 0.35 s.
    for (const int border : {obj::o_VerticalSpikyLeftBG, obj::o_VerticalSpikyRightBG})
        game::With(border, self, other, [](CInstance* spikes, CInstance* selector) {
            game::Set(spikes, gv::mOffset, kBorderKick);
            game::Run(kwl_Script_TweenFire, spikes, selector,
                      {game::Get(spikes, bv::id), scr::mOffset__, scr::EaseOutCubic, 0, 1, 0, kBorderEaseSeconds,
                       game::Get(spikes, gv::mOffset), 0});
        });
}

// A held input moves at once, again after 0.5 s, then every 0.2 s, and
// every 0.1 s from the seventh move on; it counts real time. Answers the
// scroll change.
double MoveSelection(CInstance* self, CInstance* other, int dir)
{
    // With no input the repeat restarts, so the next press moves at once.
    if (dir == 0) {
        game::Set(self, gv::mMoveCount, 0);
        game::Set(self, gv::mPressElapsed, 0);
        return 0;
    }
    // mPressElapsed counts down, and a move happens only once it drops below 0.
    const double elapsed = game::Get(self, gv::mPressElapsed).Real() - game::Global(gv::dt2).Real();
    game::Set(self, gv::mPressElapsed, elapsed);
    if (!game::Less(elapsed, 0))
        return 0;
    // Up is dir +1 and goes to the lower index, the button above.
    const int index = Number(self, gv::mButtonIndex) - dir;
    game::Set(self, gv::mButtonIndex, index);
    const int moves = Number(self, gv::mMoveCount);
    // This is the wait after the move: 0.5 after the first, 0.2 after the second to sixth, and 0.1
    // once mMoveCount is past 5.
    double wait = game::Get(self, moves == 0 ? gv::mPressBigInterval : gv::mPressSmallInterval).Real();
    if (moves > kMovesBeforeFastRepeat)
        wait = game::Get(self, gv::mPressSmallestInterval).Real();
    game::Set(self, gv::mPressElapsed, wait);
    game::Set(self, gv::mMoveCount, moves + 1);
    // Sound and border kick come only when the move lands inside the column; the caller clamps the
    // index afterwards.
    if (index >= 0 && index < screens::kLevelCount) {
        const game::Value pitch = game::Call(bi::random_range, self, other, {0.8, 0.92});
        game::CallScript(scr::play_audio, self, other, {snd::snd_00, 50, false, pitch});
        KickBorders(self, other);
    }
    // The wanted scroll rises by 62 per move up, pulling the column down so the new selection
    // keeps its place on screen.
    return dir * game::Get(self, gv::mBtnDistApart).Real();
}

void StartSelectedLevel(CInstance* self, CInstance* other)
{
    const int32_t transition = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut2}).Int();
    const int level = Number(self, gv::mButtonIndex);
    // Saving the index as lastPlayedLevel makes the map reopen on it, and the transition is
    // pointed at that level's room.
    game::SetOf(obj::o_GlobalVars, gv::selectedLevelIndex, level);
    game::SetOf(obj::o_SaveData, gv::lastPlayedLevel, level);
    game::SetOf(transition, gv::mTargetRoom, screens::RoomOfLevel(level));
    game::CallScript(scr::play_audio, self, other, {snd::snd_42, 500, false, 1});
    game::CallScript(scr::camera_flash, self, other, {0.5, 0.25, kWhite});
    game::CallScript(scr::camera_shake, self, other, {0.01, 0.5, true});
    for (const int label : {obj::o_GoBackLabel, obj::o_ConfirmLabel, obj::o_OptionsLabel})
        game::Call(bi::instance_destroy, self, other, {label});
    game::CallScript(scr::stop_music_immediate, self, other);
}

// Confirm starts a level only when no listed transition or UI container exists and the selection
// is at most the save's unlockedLevels.
bool MayStartLevel(CInstance* self, CInstance* other)
{
    // Nor while the slide into endless mode is under way: confirm would then
    // start a level as well.
    return game::Run(kwl_Script_is_confirm_pressed, self, other).Bool() &&
           !game::Exists(self, other, obj::o_TransitionOut) &&
           !game::Exists(self, other, obj::o_TransitionOutRightToLeft) &&
           !game::Greater(game::Get(self, gv::mButtonIndex), SaveNumber(gv::unlockedLevels)) &&
           !game::Exists(self, other, obj::o_UIContainer);
}

// The path line follows the scroll exactly and grows toward a newly
// revealed button at 3 per game second.
void GrowPath(CInstance* self, double scrolled)
{
    // The line ends at the furthest revealed button, held to the last one: at progress 27 it is
    // button 26.
    const int end = HeldLevel(std::min(game::Get(self, gv::mLevelsUnlocked).Real(), double(Count(self) - 1)));
    // Adding this step's scroll change keeps the line end fixed to the buttons, which PlaceButtons
    // has just moved by the same amount.
    double endY = game::Get(self, gv::mEndY).Real() + scrolled;
    // It then closes 3*dt of the gap to 10 below that button's y: with dt 0.02, a gap of 62
    // shrinks by 3.72.
    endY += kPathGrowth * game::Global(gv::dt).Real() * (ButtonY(self, end) + 10 - endY);
    game::Set(self, gv::mEndY, endY);
}

}  // namespace

// Order counts here. worldNum and mStartY come before MakeButtons, and mLevelsUnlocked before
// OpenRevealedLevels and mEndY. mEndY comes before ScrollToSelection shifts it, and PlaceButtons
// before the highlight copies the selected button's place.
void kwl_Object_o_LevelSelector_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::worldNum, screens::WorldTable());
    game::Set(self, gv::mButtons, foundation::NumberArray({}));
    game::Set(self, gv::mTargetY, game::Get(self, bv::y));
    game::Set(self, gv::mStartY, game::Run(kwl_Script_get_screencenter_y, self, other).Real() - kStartAboveCentre);
    game::Set(self, gv::mLevelsUnlocked, SaveProgress(gv::unlockedLevels));
    game::Set(self, gv::mBtnDistApart, kButtonSpacing);
    MakeButtons(self, other);
    const int n = Count(self);
    // The path end starts 10 below the furthest revealed button: with 4 unlocked, below button 4.
    game::Set(self, gv::mEndY, ButtonY(self, HeldLevel(std::min(Number(self, gv::mLevelsUnlocked), n - 1))) + 10);
    OpenRevealedLevels(self, other);
    // lastPlayedLevel can be 27 after the final reveal; min and HeldLevel keep the walker on
    // button 26.
    const int level = HeldLevel(std::min(SaveNumber(gv::lastPlayedLevel), double(n - 1)));
    game::Set(self, gv::mButtonIndex, level);
    MakeWalker(self, other, level);
    Debug(self, other, ">>>>>>>>>>>>>>>>>>>>>QUICK TEST: " + std::to_string(World(self, level)));
    // The level the walker stands on shows the plain look.
    screens::ShowPlainLook(Instance_FindById(Button(self, level)), other, World(self, level));
    screens::ShowWorldBackdrop(self, other, World(self, level));
    MakeHighlight(self, other, level);
    ScrollToSelection(self, level);
    PlaceButtons(self);
    const int32_t selected = Button(self, level);
    const int32_t highlight = game::Get(self, gv::mHighlight).Int();
    game::SetOf(highlight, bv::x, game::GetOf(selected, bv::x));
    game::SetOf(highlight, bv::y, game::GetOf(selected, bv::y));
    // Repeat waits in seconds, read by MoveSelection.
    game::Set(self, gv::mPressBigInterval, kFirstRepeat);
    game::Set(self, gv::mPressSmallInterval, kRepeat);
    game::Set(self, gv::mPressSmallestInterval, kFastRepeat);
    game::Set(self, gv::mPressElapsed, 0);
    game::Set(self, gv::mMoveCount, 0);
}

// Eases the shown scroll: with a gap of 62 and dt 0.02, mTargetY moves 10*0.02*62 = 12.4 this
// step. The background layer follows at a fifth of it. While an opening transition or a UI
// container exists, the step ends after this easing.
void kwl_Object_o_LevelSelector_Step_1(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double dt = game::Global(gv::dt).Real();
    const double target = game::Get(self, gv::mTargetY).Real();
    const double eased = kScrollEase * dt * (game::Get(self, bv::y).Real() - target);
    game::Set(self, gv::mTargetY, target + eased);
    game::Call(bi::layer_y, self, other,
               {game::Call(bi::layer_get_id, self, other, {"Background"}), (target + eased) * kParallax});
    if (game::Exists(self, other, obj::o_TransitionIn) || game::Exists(self, other, obj::o_UIContainer))
        return;
    // Holding both inputs cancels out to 0, which resets the repeat.
    const int dir = int(game::Run(kwl_Script_is_up_down, self, other).Bool()) -
                    int(game::Run(kwl_Script_is_down_down, self, other).Bool());
    const double dy = MoveSelection(self, other, dir);
    // Clamping after the move keeps the index within 0..26 even when a held input pushes past an
    // end, and the highlight takes the clamped index.
    game::Set(self, gv::mButtonIndex, std::clamp(Number(self, gv::mButtonIndex), 0, screens::kLevelCount - 1));
    game::SetOf(game::Get(self, gv::mHighlight).Int(), gv::mButtonIndex, game::Get(self, gv::mButtonIndex));
    game::Set(self, bv::y, game::Get(self, bv::y).Real() + dy);
    if (MayStartLevel(self, other))
        StartSelectedLevel(self, other);
    game::Set(self, bv::y, std::max(LowestScroll(self), std::min(0.0, game::Get(self, bv::y).Real())));
    PlaceButtons(self);
    // eased is the change of mTargetY this step, passed so the path moves with the buttons.
    GrowPath(self, eased);
}

void kwl_Object_o_LevelSelector_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // Waits for the opening transition to end. Unlike RevealPending it has no upper bound, so
    // progress 27 also runs the reveal, which then only ticks the last button.
    if (!game::Exists(self, other, obj::o_TransitionIn) &&
        game::Greater(SaveProgress(gv::levelProgress), game::Get(self, gv::mLevelsUnlocked)))
        game::Call(bi::event_perform, self, other, {kUserEvent, kRevealEvent});
}

void kwl_Object_o_LevelSelector_Step_2(CInstance*, CInstance*) { GAME_ROUTINE(); }

// Ticks the button at the old mLevelsUnlocked, writes progress to the save, then reads
// mLevelsUnlocked back, which ends Step_0's condition. Going from 4 to 5, it ticks button 4 and,
// after 0.5 s, creates the world's reveal object 20 right of and 17 below button 5's position. At
// 27 it returns before the effect.
void kwl_Object_o_LevelSelector_Other_10(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double progress = SaveProgress(gv::levelProgress);
    Debug(self, other,
          ">>>>>>>>" + std::string(game::Call(bi::string, self, other, {game::Get(self, gv::mLevelsUnlocked)}).Text()) +
              " " + game::Call(bi::string, self, other, {progress}).Text());
    const int cleared = HeldLevel(game::Get(self, gv::mLevelsUnlocked).Real());
    screens::ShowTickedLook(Instance_FindById(Button(self, cleared)), other, World(self, cleared));
    game::SetOf(obj::o_SaveData, gv::unlockedLevels, progress);
    game::SetOf(obj::o_SaveData, gv::lastPlayedLevel, progress);
    game::Set(self, gv::mLevelsUnlocked, SaveNumber(gv::unlockedLevels));
    if (!game::Less(progress, Count(self)))
        return;
    const int level = int(progress);
    const int32_t button = Button(self, level);
    game::CallScript(scr::play_audio, self, other, {snd::snd_38, 500, false, 0.85});
    game::Run(kwl_Script_instance_create_delayed, self, other,
              {game::GetOf(button, bv::x).Real() + 20, game::GetOf(button, bv::y).Real() + 17,
               screens::RevealObjectForWorld(self, other, World(self, level)), kRevealDelay});
}

void kwl_Object_o_LevelSelector_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // No line is drawn while only the first level is revealed.
    if (game::Equal(game::Get(self, gv::mLevelsUnlocked), 0))
        return;
    const int32_t first = Button(self, 0);
    const double top = game::GetOf(first, bv::y).Real() + 10;
    // spr_348 is drawn in white at scale 1 across and stretched vertically by mEndY - top,
    // starting 10 below the first button, one pixel left of the column middle.
    game::Call(bi::draw_sprite_ext, self, other,
               {spr::spr_348, 0, game::GetOf(first, bv::x).Real() + HalfButtonWidth(self, other) - 1, top, 1,
                game::Get(self, gv::mEndY).Real() - top, 0, kWhite, 1});
}

void kwl_Object_o_LevelSelector_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
