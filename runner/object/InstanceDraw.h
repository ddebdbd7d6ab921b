#pragma once
// Drawing an instance's sprite with the instance's own fields: its image
// index, position, scales, angle, blend and alpha; a skeleton sprite with
// the instance's own animation, the instance being the current one while
// its skeleton is drawn. The drawing itself takes plain numbers
// (runner/data/SpriteDraw.h). Main thread only.

class CInstance;
class CSprite;

// At the instance's position with its image index, scales, angle, blend
// and alpha.
void Sprite_DrawInstance(CSprite* sprite, CInstance* instance);
// As `Sprite_Draw` at the instance's position and image index.
void Sprite_DrawInstanceSimple(CSprite* sprite, CInstance* instance);
