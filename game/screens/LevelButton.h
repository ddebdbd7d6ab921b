#pragma once
// `o_LevelButton`: one button of the level map's column. A click released
// over an open button starts its level; it draws its look (or the lock),
// the world separator above the first level of a world and the flickering
// boss markers of the boss levels. The map decides which look it shows.

#include "game/GameApi.h"

class CInstance;

void kwl_Object_o_LevelButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_LevelButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_LevelButton_Draw_0(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_LevelButton_PreCreate_0(CInstance* self, CInstance* other);

namespace screens {

// The plain and the ticked (cleared) look of a button of the world: its
// idle sprite (shown at once) and its held sprite.
void ShowPlainLook(CInstance* button, CInstance* other, int world);
void ShowTickedLook(CInstance* button, CInstance* other, int world);

// The room a level starts in: the tutorial for the first level, the
// wrapping tutorial for level 14, the game room for every other.
int RoomOfLevel(int level);

}  // namespace screens
