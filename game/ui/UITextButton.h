#pragma once
// A menu element with a caption (`mText`) centred over its sprite in the
// font of the present language: yellow and a pixel higher while selected,
// smaller for Russian and the East Asian languages.

class CInstance;

void kwl_Object_o_UITextButton_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_UITextButton_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_UITextButton_Draw_0(CInstance* self, CInstance* other);
void kwl_Object_o_UITextButton_PreCreate_0(CInstance* self, CInstance* other);

namespace menu {

// The element's own sprite (its parent's Draw), then `mText` over it; the
// language entry of the options menu draws the same way.
void DrawCaptionedEntry(CInstance* self, CInstance* other);

}  // namespace menu
