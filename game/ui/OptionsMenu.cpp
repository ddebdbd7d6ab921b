/*
 * The keyboard and gamepad options menu. Its container adds the sound, music, language and, on
 * desktop, fullscreen entries; it then pauses the game, starts the UI reveal and plays an opening
 * sound. In each step, after the parent's step, a confirm press runs the active entry's action and
 * pops that entry. The language entry's own step refreshes its caption. Destroying the container
 * lifts the pause.
 */
#include "game/ui/OptionsMenu.h"

#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/ScreenShape.h"
#include "game/foundation/Text.h"
#include "game/player/InputQueries.h"
#include "game/screens/GamePause.h"
#include "game/ui/AudioLevelButtons.h"
#include "game/ui/FullscreenButton.h"
#include "game/ui/MenuChrome.h"
#include "game/screens/UIElements.h"
#include "game/ui/UITextButton.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(event_perform)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

constexpr double kOptionsDepth = -100000;
constexpr double kOptionSpacing = 35;
constexpr double kOptionsRevealDelay = 0.01;
constexpr double kOpenSoundPriority = 50;
constexpr double kOpenSoundPitch = 1.2;
constexpr int kEvOther = 7;
constexpr int kEvUser0 = 10;

// These values are compared with the active index, so their order must match the entries array in
// Create.
enum OptionEntry { kSoundOption, kMusicOption, kLanguageOption, kFullscreenOption };

// The text manager moves to the next language and refreshes the labels.
void NextLanguage(CInstance* self, CInstance* other)
{
    // Every text manager's user event 0 runs with the container as other; then the menu click
    // sounds.
    game::With(obj::o_TextManager, self, other, [](CInstance* texts, CInstance* caller) {
        game::Call(bi::event_perform, texts, caller, {kEvOther, kEvUser0});
    });
    menu::Click(self, other);
}

}  // namespace

void kwl_Object_o_UIOptionsContainer_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, bv::depth, kOptionsDepth);
    const double top = menu::FirstEntryY(self, other);
    const int entries[] = {obj::o_MuteAllButton, obj::o_MuteMusicButton, obj::o_UILanguageButton,
                           obj::o_UIFullscreenButton};
    // Fullscreen is the last entry, so it can be left off outside the desktop: 4 entries there, 3
    // elsewhere. With a top of 24 and spacing of 35, the handheld entries sit at 24, 59 and 94.
    const int count = game::Run(kwl_Script_for_pc, self, other).Bool() ? 4 : 3;
    for (int i = 0; i < count; ++i)
        menu::AddEntry(self, other, entries[i], top + kOptionSpacing * i);
    game::Run(kwl_Script_game_pause, self, other, {1});
    // start_ui reveals the container's elements after a 0.01 s delay.
    game::Run(kwl_Script_start_ui, self, other, {game::Get(self, bv::id), kOptionsRevealDelay});
    game::CallScript(scr::play_audio, self, other, {snd::snd_00, kOpenSoundPriority, false, kOpenSoundPitch});
}

void kwl_Object_o_UIOptionsContainer_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    // Unpausing after the parent's destroy ends the pause that Create started.
    game::Run(kwl_Script_game_pause, self, other, {0});
}

void kwl_Object_o_UIOptionsContainer_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    if (!game::Run(kwl_Script_is_confirm_pressed, self, other).Bool())
        return;
    const int32_t active = game::Get(self, gv::mActiveIndex).Int();
    // The active index picks the element's instance id out of the container's mUIElements array.
    const int32_t entry = game::Get(self, gv::mUIElements, active).Int();
    switch (active) {
    case kSoundOption:
        menu::StepSoundLevel(self, other, entry);
        break;
    case kMusicOption:
        menu::StepMusicLevel(self, other, entry);
        break;
    case kLanguageOption:
        NextLanguage(self, other);
        break;
    case kFullscreenOption:
        menu::ToggleFullscreen(self, other);
        break;
    default:
        break;
    }
    // The pop runs for any confirmed entry, even an index the switch does not handle.
    menu::Pop(self, other, entry);
}

void kwl_Object_o_UIOptionsContainer_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    // The dim goes down first, so the container's inherited drawing lands over it.
    menu::DimView(self, other);
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_UIOptionsContainer_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_UILanguageButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mIdleSprite, spr::spr_126);
    game::Set(self, gv::mSelectedSprite, spr::spr_127);
    // Starts on the idle sprite.
    game::Set(self, bv::sprite_index, game::Get(self, gv::mIdleSprite));
}

// The caption is fetched every step, so it follows a language change in
// the step that made it.
void kwl_Object_o_UILanguageButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, gv::mText, game::Run(kwl_Script_get_text, self, other, {"language"}));
}

void kwl_Object_o_UILanguageButton_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    menu::DrawCaptionedEntry(self, other);
}

void kwl_Object_o_UILanguageButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
