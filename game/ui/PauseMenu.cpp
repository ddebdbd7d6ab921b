/*
 * Builds and drives the pause menu container. On creation it lays its entries in a column 35 apart
 * from menu::FirstEntryY, stores each entry's instance in mButton by index, toggles the global
 * pause, starts the reveal through start_ui and ducks the music. Each step, after the inherited
 * logic, a confirm press acts on the entry at mActiveIndex and then pops that entry. The draw pass
 * dims the view before the inherited drawing, so the entries sit above the dimming.
 */
#include "game/ui/PauseMenu.h"

#include <cstdint>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ScreenShape.h"
#include "game/player/InputQueries.h"
#include "game/screens/GamePause.h"
#include "game/ui/AudioLevelButtons.h"
#include "game/ui/FullscreenButton.h"
#include "game/ui/MenuChrome.h"
#include "game/screens/UIElements.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)

namespace {

constexpr double kMenuDepth = -100000;
constexpr double kEntrySpacing = 35;
constexpr double kFirstRevealDelay = 0.01;

enum PauseEntry { kSoundEntry, kMusicEntry, kHomeEntry, kFullscreenEntry };

// Home leaves for the level map, or for the endless screen in an endless
// run; the pause stays until the next room's opening transition lifts it.
void LeaveLevel(CInstance* self, CInstance* other)
{
    // If an outgoing transition already exists, a second confirm during the fade does nothing and
    // creates no second transition.
    if (game::Call(bi::instance_exists, self, other, {obj::o_TransitionOut}).Bool())
        return;
    menu::Click(self, other);
    const int32_t transition = game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut}).Int();
    const bool endless = game::CallScript(scr::is_endless, self, other).Bool();
    game::SetOf(transition, gv::mTargetRoom, endless ? rm::endless : rm::levelselect);
}

}  // namespace

void kwl_Object_o_UIPauseContainer_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, bv::depth, kMenuDepth);
    const double top = menu::FirstEntryY(self, other);
    game::Set(self, gv::mButton, -4);
    const int entries[] = {obj::o_MuteAllButton, obj::o_MuteMusicButton, obj::o_GameOverHomeButton,
                           obj::o_UIFullscreenButton};
    // Full screen is the last entry, so leaving it off on other platforms keeps indices 0 to 2
    // matching PauseEntry.
    const int count = game::Run(kwl_Script_for_pc, self, other).Bool() ? 4 : 3;
    for (int i = 0; i < count; ++i)
        game::Set(self, gv::mButton, menu::AddEntry(self, other, entries[i], top + kEntrySpacing * i), i);
    game::Run(kwl_Script_game_pause, self, other, {!game::Global(gv::pause).Bool()});
    game::Run(kwl_Script_start_ui, self, other, {game::Get(self, bv::id), kFirstRevealDelay});
    menu::DuckMusic(self, other);
}

void kwl_Object_o_UIPauseContainer_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_UIPauseContainer_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    if (!game::Run(kwl_Script_is_confirm_pressed, self, other).Bool())
        return;
    const int32_t active = game::Get(self, gv::mActiveIndex).Int();
    const int32_t entry = game::Get(self, gv::mButton, active).Int();
    switch (active) {
    case kSoundEntry:
        menu::StepSoundLevel(self, other, entry);
        break;
    case kMusicEntry:
        menu::StepMusicLevel(self, other, entry);
        break;
    case kHomeEntry:
        LeaveLevel(self, other);
        break;
    case kFullscreenEntry:
        menu::ToggleFullscreen(self, other);
        break;
    default:
        break;
    }
    // Runs after every confirm, including one whose active index matches no case.
    menu::Pop(self, other, entry);
}

void kwl_Object_o_UIPauseContainer_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    menu::DimView(self, other);
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_UIPauseContainer_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
