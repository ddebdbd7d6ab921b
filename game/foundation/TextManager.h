#pragma once
// o_TextManager: the one text manager, made by the first room and kept for
// the whole run. It picks the language (the saved choice, or else the
// system's), holds the table of the loaded texts, and switches to the next
// language on user event 0, refreshing every caption on screen.

class CInstance;

void kwl_Object_o_TextManager_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_TextManager_Other_10(CInstance* self, CInstance* other);
void kwl_Object_o_TextManager_PreCreate_0(CInstance* self, CInstance* other);
