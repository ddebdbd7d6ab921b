#pragma once
// The sound group of the built-in registry: the legacy sound, CD and MCI,
// and audio engine built-ins, 137 names in their fixed order.

void InitSoundFunctions();
