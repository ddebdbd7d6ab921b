#pragma once
// o_TextTester, a translation check placed by hand in a room: shows one
// entry of the text table at a time on the GUI layer, pages through the
// keys with the arrow keys (wrapping at either end), switches the language
// with the space bar, and logs the key and locale every frame.

class CInstance;

void kwl_Object_o_TextTester_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_TextTester_Draw_64(CInstance* self, CInstance* other);
void kwl_Object_o_TextTester_KeyPress_32(CInstance* self, CInstance* other);
void kwl_Object_o_TextTester_KeyPress_37(CInstance* self, CInstance* other);
void kwl_Object_o_TextTester_KeyPress_39(CInstance* self, CInstance* other);
void kwl_Object_o_TextTester_PreCreate_0(CInstance* self, CInstance* other);
