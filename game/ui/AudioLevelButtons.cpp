/*
 * Drives two menu entries, one for sound effects and one for music, each from a pair of save-data
 * variables: an on flag and a level. An AudioSetting bundles those variables with the four sprites
 * an entry shows, and the create and Step_2 events copy the setting onto the instance through
 * Follow. The menu calls StepSoundLevel or StepMusicLevel on confirm; both go through StepLevel,
 * which writes the save data and the entry's sprites, and then the volume script runs.
 */
#include "game/ui/AudioLevelButtons.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/ui/MenuChrome.h"

GAME_BUILTIN(event_inherited)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

// The highest level while on: stepping past it turns the setting off and leaves the stored level
// at 4.
constexpr double kTopLevel = 3;

// One audio setting of the save data and the sprites its entry shows.
struct AudioSetting {
    const CodeVariableRef& on;
    const CodeVariableRef& level;
    int onIdle, onSelected, offIdle, offSelected;
};

const AudioSetting& SoundSetting()
{
    // Built on the first call; the struct holds references to the save-data variables, not their
    // values.
    static const AudioSetting setting{gv::playSound, gv::soundVolume, spr::spr_118, spr::spr_119, spr::spr_120,
                                      spr::spr_121};
    return setting;
}

const AudioSetting& MusicSetting()
{
    static const AudioSetting setting{gv::playMusic, gv::musicVolume, spr::spr_122, spr::spr_123, spr::spr_124,
                                      spr::spr_125};
    return setting;
}

bool IsOn(const AudioSetting& setting) { return game::GetOf(obj::o_SaveData, setting.on).Bool(); }

void UseSprites(int32_t entry, int idle, int selected)
{
    game::SetOf(entry, gv::mIdleSprite, idle);
    game::SetOf(entry, gv::mSelectedSprite, selected);
}

// The sprites and frame of the entry as the setting stands.
void Follow(CInstance* self, const AudioSetting& setting)
{
    const bool on = IsOn(setting);
    game::Set(self, gv::mIdleSprite, on ? setting.onIdle : setting.offIdle);
    game::Set(self, gv::mSelectedSprite, on ? setting.onSelected : setting.offSelected);
    // While the setting is off the frame is 0, not the stored level.
    game::Set(self, bv::image_index, on ? game::GetOf(obj::o_SaveData, setting.level) : game::Value(0));
}

void Create(CInstance* self, CInstance* other, const AudioSetting& setting)
{
    // The inherited create runs before Follow, and sprite_index is then taken from the idle sprite
    // Follow has just chosen.
    game::Call(bi::event_inherited, self, other);
    Follow(self, setting);
    game::Set(self, bv::sprite_index, game::Get(self, gv::mIdleSprite));
}

// Answers whether this step switched the setting on.
bool StepLevel(const AudioSetting& setting, int32_t entry)
{
    if (IsOn(setting)) {
        // Worked cycle: on at 2 goes to 3 and stays on; on at 3 goes to 4, which is above
        // kTopLevel, so the setting turns off and the entry gets its off sprites.
        const double level = game::GetOf(obj::o_SaveData, setting.level).Real() + 1;
        game::SetOf(obj::o_SaveData, setting.level, level);
        if (game::Greater(level, kTopLevel)) {
            game::SetOf(obj::o_SaveData, setting.on, 0);
            UseSprites(entry, setting.offIdle, setting.offSelected);
        }
        return false;
    }
    // Off: back on at level 0; the caller gives the entry its on sprites.
    game::SetOf(obj::o_SaveData, setting.level, 0);
    game::SetOf(obj::o_SaveData, setting.on, 1);
    return true;
}

}  // namespace

namespace menu {

void StepSoundLevel(CInstance* self, CInstance* other, int32_t entry)
{
    const AudioSetting& setting = SoundSetting();
    if (StepLevel(setting, entry))
        UseSprites(entry, setting.onIdle, setting.onSelected);
    // The volume is adjusted before the click, so the click plays at the new level.
    game::CallScript(scr::adjust_volume, self, other);
    menu::Click(self, other);
}

void StepMusicLevel(CInstance* self, CInstance* other, int32_t entry)
{
    const AudioSetting& setting = MusicSetting();
    if (StepLevel(setting, entry)) {
        // Here the click comes before the volume script runs.
        menu::Click(self, other);
        UseSprites(entry, setting.onIdle, setting.onSelected);
    }
    game::CallScript(scr::adjust_volume, self, other);
}

}  // namespace menu

void kwl_Object_o_MuteAllButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Create(self, other, SoundSetting());
}

void kwl_Object_o_MuteAllButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_MuteAllButton_Step_2(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    // Re-read each time this event runs, so the entry shows changes made by any code.
    Follow(self, SoundSetting());
}

void kwl_Object_o_MuteAllButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_MuteMusicButton_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    Create(self, other, MusicSetting());
}

void kwl_Object_o_MuteMusicButton_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

void kwl_Object_o_MuteMusicButton_Step_2(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    Follow(self, MusicSetting());
}

void kwl_Object_o_MuteMusicButton_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
