#pragma once
// The consent screen's words: the heading, the agreement text on the GUI
// layer, and the pulsing "i_agree" label on its dark band beside the box.
// Each language group gets its own scale, place, wrap width and spacing.

#include <string>

class CInstance;

namespace screens {

struct TextLayout {
    double scale;
    double y;  // the agreement text's y; the label's lift below the band's top
    double width;
    double separation;
};

// `latin` is the answer of `is_latin_based` for the locale.
TextLayout AgreementTextLayout(const std::string& locale, bool latin);
TextLayout AgreeLabelLayout(const std::string& locale, bool latin);

}  // namespace screens

void kwl_Object_o_AgreementTitle_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_AgreementTitle_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_AgreementTitle_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_AgreementText_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_AgreementText_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_AgreementText_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_AgreementText_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_CheckBoxDescription_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_CheckBoxDescription_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_CheckBoxDescription_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_CheckBoxDescription_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_CheckBoxDescription_PreCreate_0(CInstance* self, CInstance* other);
