#pragma once
// CD audio, MP3 music and script MCI commands as the sound code calls them.
// Linux has no MCI: until a music route of our own lands, every operation
// answers "not available" (nothing plays, nothing is open) and says so once
// on the main console.

#include <cstdint>

void MP3_Init();
void MP3_Play(const char* fileName, bool loop);
void MP3_Stop();
void MP3_SetVolume(float volume);
bool MP3_IsPlaying();
void MP3_Quit();
// Any CD or MCI built-in: the answer for "no CD device" (0), logged once.
double Mci_NotAvailable(const char* builtin);
