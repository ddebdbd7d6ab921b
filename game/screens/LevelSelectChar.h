#pragma once
// `o_LevelSelectChar`, the current character standing on the level map's
// column: it keeps to the centre of its button while the map scrolls and,
// when a level is revealed, falls from the button above onto the new one
// and lands with a flash, the highlight, the new world's backdrop and a
// sound. The engine draws it with the character's own animations.

class CInstance;

void kwl_Object_o_LevelSelectChar_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_LevelSelectChar_Step_0(CInstance* self, CInstance* other);
// Animation end: the landing turns into the idle animation.
void kwl_Object_o_LevelSelectChar_Other_7(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_LevelSelectChar_PreCreate_0(CInstance* self, CInstance* other);
