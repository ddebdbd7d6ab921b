#pragma once
// The three closing lines of the ending: each fades in over a second of
// game time, holds for six and fades out over one, drawn centred on the
// view in the prompt colours with a shadow under it, laid out per locale
// group. The children set their line and play their chime, each a little
// higher than the one before.

#include "runner/core/CodeLink.h"

void kwl_Object_o_EndingText_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingText_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingText_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingText_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_EndingText1_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingText1_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingText2_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingText2_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingText3_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_EndingText3_PreCreate_0(CInstance* self, CInstance* other);

namespace ending_text {

// How a closing line is laid out in one locale.
struct Layout {
    double separation;
    double width;
    double scale;
    double lift;  // of the text over its shadow
};

Layout LayoutFor(const char* locale);

}  // namespace ending_text
