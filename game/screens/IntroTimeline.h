#pragma once
// The intro's script, moment by moment, run with the intro's character as
// self: fade in, run right, stop, the rumble and zoom, the crash that breaks
// the tiles and drops the camera, the aftershock, and the hand-over.

class CInstance;

void Timeline_tl_intro_0(CInstance* self, CInstance* other);
void Timeline_tl_intro_1(CInstance* self, CInstance* other);
void Timeline_tl_intro_2(CInstance* self, CInstance* other);
void Timeline_tl_intro_3(CInstance* self, CInstance* other);
void Timeline_tl_intro_4(CInstance* self, CInstance* other);
void Timeline_tl_intro_5(CInstance* self, CInstance* other);
void Timeline_tl_intro_6(CInstance* self, CInstance* other);
