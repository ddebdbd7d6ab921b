#pragma once
// The select screen's scripts and the character progress in the save data:
// showing one character of the table (its name or price, description,
// prompts and medal; an unlocked one also becomes the current character),
// paying for an unlock, and recording a win over the final boss.

class CInstance;
struct RValue;

// (index) Run as the carousel: shows character `index` of the table on the
// select screen's caption, description box, prompts and medal.
RValue& kwl_Script_set_character_name_display(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args);
// (name) Adds the character to the unlocked ones, pays its price and saves
// at once; refused (nothing paid, nothing saved) when it is unlocked
// already, has no price or costs more than the coins held.
RValue& kwl_Script_unlock_character(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args);
// (name) Lists the character among those that beat the final boss, once.
RValue& kwl_Script_set_character_beaten_boss(CInstance* self, CInstance* other, RValue& result, int argc,
                                             RValue** args);
