#pragma once
// The sound-effects and music entries of the pause and options menus and
// what a confirm on them does: each steps its level on at 0, 1, 2, 3, then
// off, then on at 0 again (the level reads 4 while off). The entries follow
// the settings every step, whoever changed them: on or off sprites, and
// the level as the frame.

#include <cstdint>

class CInstance;

void kwl_Object_o_MuteAllButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_MuteAllButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_MuteAllButton_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_MuteAllButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_MuteMusicButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_MuteMusicButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_MuteMusicButton_Step_2(CInstance* self, CInstance* other);
void kwl_Object_o_MuteMusicButton_PreCreate_0(CInstance* self, CInstance* other);

namespace menu {

// The next sound-effects level, shown on `entry`; the click sounds at the
// new level (not at all once sound is off).
void StepSoundLevel(CInstance* self, CInstance* other, int32_t entry);
// The next music level, shown on `entry`; clicks only when music comes on.
void StepMusicLevel(CInstance* self, CInstance* other, int32_t entry);

}  // namespace menu
