#pragma once
// The touch buttons around the game-over screen: restart and home slide up
// from below the view and act on release (both deaf while the share panel
// is open), the back button closes the share panel, and the paused run's
// home button acts on the press. None acts during a room change; all draw
// only on the GUI layer.

class CInstance;

void kwl_Object_o_RestartButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_RestartButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_RestartButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_RestartButton_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_RestartButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_HomeButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_HomeButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_HomeButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_HomeButton_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_HomeButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_StaticHomeButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_StaticHomeButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_StaticHomeButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_StaticHomeButton_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_StaticHomeButton_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShareBackButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShareBackButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShareBackButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_ShareBackButton_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_ShareBackButton_PreCreate_0(CInstance* self, CInstance* other);

namespace touch_button {

// The button's sprites, and the slide up from just below the view to where
// it was made, acting on release.
void SlideIn(CInstance* self, CInstance* other, int idle, int down);
// The inherited step, then whether the button was triggered while no room
// change is under way.
bool Triggered(CInstance* self, CInstance* other);
// The button's sprite at its place on the GUI layer, scaled evenly.
void DrawOnGui(CInstance* self, CInstance* other);

}  // namespace touch_button
