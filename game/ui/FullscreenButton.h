#pragma once
// The full-screen entry of the pause and options menus: its sprites show
// the window mode as it is, whoever changed it; a confirm flips the mode,
// refits the view and writes the save at once.

class CInstance;

void kwl_Object_o_UIFullscreenButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIFullscreenButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UIFullscreenButton_PreCreate_0(CInstance* self, CInstance* other);

namespace menu {

void ToggleFullscreen(CInstance* self, CInstance* other);

}  // namespace menu
