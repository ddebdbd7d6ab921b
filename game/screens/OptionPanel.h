#pragma once
// The touch and mouse options panel: a black sheet the size of the view
// that slides down from above in 0.35 s, carrying the music and sound
// switches side by side, a centred column of feedback, social-page and
// language buttons (its second row left empty) and the game's credit line.
// The buttons follow the sheet every step and go with it. The options
// button opens and closes it.

#include "runner/core/CodeLink.h"

void kwl_Object_o_OptionPanel_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionPanel_Destroy_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionPanel_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionPanel_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_OptionPanel_PreCreate_0(CInstance* self, CInstance* other);

namespace option_panel {

// The credit line, in every language.
inline constexpr const char* kCreditLine = "Made with care by a small team\nThank you for playing!";

}  // namespace option_panel
