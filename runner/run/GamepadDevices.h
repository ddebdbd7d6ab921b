#pragma once
// The gamepad slots over SDL's joystick and game-controller API: slots 0-3
// take the devices SDL opens as game controllers (read into the standard
// layout), slots 4-11 every other joystick (raw, or through the mapping
// database by SDL's GUID); no device is in both. Devices are looked for at
// window creation, on every device change and at every poll, which also
// reads them and sends the rumble again. Main thread only.

#include <cstdint>

class CGamepad;

constexpr int32_t GAMEPAD_CONTROLLER_SLOTS = 4;
constexpr int32_t GAMEPAD_SLOT_COUNT = 12;

// Makes the 12 slots (none connected).
void Gamepad_CreateSlots();
// Starts SDL's game-controller subsystem and takes up the attached devices.
void Gamepad_EnumerateDevices();
// A device arrived or left.
void Gamepad_DeviceChange();
void Gamepad_Poll();
// Every device closed and every slot deleted (slot count 0).
void Gamepad_Stop();
// "gamepad discovered" again for every connected slot (game restart).
void Gamepad_RediscoverAll();

int32_t Gamepad_SlotCount();
// The slot's pad, null out of range.
CGamepad* Gamepad_Get(int32_t slot);
// SDL's game-controller subsystem runs.
bool Gamepad_Supported();
// Loads the database: SDL's own mappings for this platform, then
// "gamecontrollerdb.txt", then SDL_GAMECONTROLLERCONFIG.
void Gamepad_LoadDatabase();
