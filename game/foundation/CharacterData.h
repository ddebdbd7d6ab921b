#pragma once
// `o_CharacterData`: the playable characters in carousel order with their
// unlock prices and perk flags, and their display names and perk
// descriptions in the current language.

class CInstance;
struct RValue;

void kwl_Object_o_CharacterData_Create_0(CInstance* self, CInstance* other);
// Destroys the four maps; the name array goes with the instance.
void kwl_Object_o_CharacterData_Destroy_0(CInstance* self, CInstance* other);
// Pre-create: the parent's pre-create event, nothing of its own.
void kwl_Object_o_CharacterData_PreCreate_0(CInstance* self, CInstance* other);

// (Re)fills the display names and descriptions of every character of every
// `o_CharacterData` from the current text table.
RValue& kwl_Script_load_character_description(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args);
