#pragma once
// The groups of built-in variables, registered in this order by
// `Variable_BuiltIn_Init`: the instance group (indexes 0 to 86), the global
// group (87 to 206, the current room's rows among them) and the
// operating-system group (207 to 212).

#include <cstdint>

// Registers every built-in variable in its fixed order (at start-up,
// before the data file is read): the instance group, the global group,
// whose first index is recorded in `Variable_BuiltIn_FirstGlobal`, and the
// operating-system group.
void Variable_BuiltIn_Init();

void Variable_BuiltIn_RegisterInstanceGroup();
void Variable_BuiltIn_RegisterGlobalGroup();
void Variable_BuiltIn_RegisterRoomRows();
void Variable_BuiltIn_RegisterOsGroup();

// Game state that exists for the global variables: the score, lives and
// health display switches, and whether a script has set `show_score`.
extern bool Run_ShowScore;
extern bool Run_ShowLives;
extern bool Run_ShowHealth;
extern bool Run_ShowScoreSet;
