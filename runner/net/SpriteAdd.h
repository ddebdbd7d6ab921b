#pragma once
// Sprites added and replaced at run time from image files and URLs.

#include <cstdint>

// Failed loads give -1 or false and leave the table as it was. A name beginning "http://" or "https://" (exactly so) is
// fetched: the index is answered at once, the frames arrive with the image
// loaded event (60). Other names are looked for in the save area, then
// beside the game.
int32_t Sprite_AddFile(const char* name, int32_t frames, bool precise, bool removeBackground, bool smooth,
                       bool preload, int32_t xOrigin, int32_t yOrigin);
// A fetched replacement answers false at once and fills the slot later.
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool removeBackground,
                    bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin);
// Instances showing the sprite get their boxes recomputed.
void Sprite_RefreshInstances(int32_t index);
