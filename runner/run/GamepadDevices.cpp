/*
 * Opens SDL devices into the pad slots and reads them into CGamepad values on each poll. Rescan
 * closes devices whose joystick is no longer attached and opens each unknown SDL device into the
 * first free slot of its kind. It keeps the SDL handle and instance id in g_devices beside the
 * g_pads entry of the same index. Gamepad_Poll refreshes SDL's state, rescans, then reads every
 * open slot: controllers through a fixed standard order, other joysticks raw or through their
 * mapping. Rescans and polls do nothing until the slots exist (Gamepad_CreateSlots) and the
 * subsystem has started.
 */
#include "runner/run/GamepadDevices.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "runner/core/Console.h"
#include "runner/run/Gamepad.h"
#include "runner/run/GamepadMapping.h"

namespace {

// What one slot holds open. instance is -1 when the slot is free, and an open slot has exactly one
// of the two handles set, chosen by the slot's kind.
struct Device {
    SDL_JoystickID instance = -1;
    SDL_GameController* controller = nullptr;  // slots 0-3
    SDL_Joystick* joystick = nullptr;          // slots 4-11
};

// Indexed by slot. Rescan and Gamepad_Poll do nothing until it holds all GAMEPAD_SLOT_COUNT pads.
std::vector<std::unique_ptr<CGamepad>> g_pads;
Device g_devices[GAMEPAD_SLOT_COUNT];
// Set once SDL's game-controller subsystem starts and never reset here, so later start attempts
// are skipped.
bool g_started = false;

// Maps a signed 16-bit axis to -1..1: -32768 gives -1.0 and 32767 gives about 0.99997.
float Axis16(Sint16 value) { return float(value) / 32768.0f; }

// Buttons 0-15 in the standard order, triggers to 0..255 then / 256,
// sticks with y up positive.
void ReadController(CGamepad* pad, SDL_GameController* c)
{
    // Indexes 10 and 11 stay INVALID here because the triggers fill them below as analogue values.
    static constexpr SDL_GameControllerButton kOrder[16] = {
        SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,  SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,   SDL_CONTROLLER_BUTTON_START,      SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,   SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,
    };
    std::vector<float> buttons(16, 0.0f);
    for (int i = 0; i < 16; ++i)
        if (kOrder[i] != SDL_CONTROLLER_BUTTON_INVALID)
            buttons[size_t(i)] = SDL_GameControllerGetButton(c, kOrder[i]) != 0 ? 1.0f : 0.0f;
    // The trigger axis is clamped at 0, scaled to 0..255 by integer division, then divided by 256.
    // Full 32767 gives 255/256 ≈ 0.996, and 16384 gives 127/256 ≈ 0.496.
    auto trigger = [c](SDL_GameControllerAxis axis) {
        const int value = SDL_GameControllerGetAxis(c, axis);
        return float((value < 0 ? 0 : value) * 255 / 32767) / 256.0f;
    };
    buttons[10] = trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    buttons[11] = trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // SDL's y values are negated here so that up reads positive.
    const std::vector<float> axes = {
        Axis16(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)),
        -Axis16(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY)),
        Axis16(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX)),
        -Axis16(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY)),
    };
    // Controllers report no hats; the d-pad is buttons 0-3.
    pad->Update(buttons, axes, {});
    // Rumble lasts 100 ms and is sent again on every poll, so it holds while vibration stays set;
    // values 0..1 scale to 0..65535.
    SDL_GameControllerRumble(c, Uint16(pad->vibrationLeft * 65535.0f), Uint16(pad->vibrationRight * 65535.0f), 100);
}

// A bound element's value over the raw values; bindings past the device's
// counts read as unbound. `used` marks the raw buttons and axes taken.
float Bound(const MappingBinding& b, bool asButton, const std::vector<float>& rawButtons,
            const std::vector<float>& rawAxes, const std::vector<int32_t>& rawHats, std::vector<bool>& usedButtons,
            std::vector<bool>& usedAxes)
{
    // A negative (unbound) index would convert to a huge size_t, so each case checks b.index < 0
    // before using i.
    const size_t i = size_t(b.index);
    switch (b.kind) {
    case Binding_Axis:
        if (b.index < 0 || i >= rawAxes.size()) return 0.0f;
        usedAxes[i] = true;
        // Read as a button, an axis maps -1..1 onto 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1.
        return asButton ? (rawAxes[i] + 1.0f) / 2.0f : rawAxes[i];
    case Binding_Button:
        if (b.index < 0 || i >= rawButtons.size()) return 0.0f;
        usedButtons[i] = true;
        return rawButtons[i];
    case Binding_Hat:
        if (b.index < 0 || i >= rawHats.size()) return 0.0f;
        // Hats mark nothing used; the mapped layout passes no hats on at all.
        return (rawHats[i] & b.hatMask) != 0 ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}

void ReadJoystick(CGamepad* pad, SDL_Joystick* j)
{
    // Negative counts from SDL, which signal errors, become empty vectors.
    std::vector<float> buttons(size_t(std::max(0, SDL_JoystickNumButtons(j))));
    std::vector<float> axes(size_t(std::max(0, SDL_JoystickNumAxes(j))));
    std::vector<int32_t> hats(size_t(std::max(0, SDL_JoystickNumHats(j))));
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i] = SDL_JoystickGetButton(j, int(i)) != 0 ? 1.0f : 0.0f;
    for (size_t i = 0; i < axes.size(); ++i)
        axes[i] = Axis16(SDL_JoystickGetAxis(j, int(i)));
    for (size_t i = 0; i < hats.size(); ++i)
        hats[i] = SDL_JoystickGetHat(j, int(i));
    SDL_JoystickRumble(j, Uint16(pad->vibrationLeft * 65535.0f), Uint16(pad->vibrationRight * 65535.0f), 100);
    // Without a mapping, the raw buttons, axes and hats pass through unchanged.
    if (pad->mapping == nullptr) {
        pad->Update(buttons, axes, hats);
        return;
    }
    std::vector<bool> usedButtons(buttons.size()), usedAxes(axes.size());
    // Mapped layout: buttons 0-15 are mapping elements 0-15 in kMappingKeys order and button 16 is
    // back; the axes are leftx, lefty, rightx and righty. Raw buttons and axes that no binding
    // took are appended after these in raw order. For example, 12 raw buttons with 10 bound give
    // 19 buttons.
    std::vector<float> mappedButtons(17), mappedAxes(4);
    const MappingBinding* b = pad->mapping->bindings;
    for (int e = 0; e < 16; ++e)
        mappedButtons[size_t(e)] = Bound(b[e], true, buttons, axes, hats, usedButtons, usedAxes);
    mappedButtons[16] = Bound(b[MAPPING_ELEMENT_BACK], true, buttons, axes, hats, usedButtons, usedAxes);
    for (int e = 0; e < 4; ++e)
        mappedAxes[size_t(e)] = Bound(b[MAPPING_ELEMENT_LEFTX + e], false, buttons, axes, hats, usedButtons, usedAxes);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (!usedButtons[i]) mappedButtons.push_back(buttons[i]);
    for (size_t i = 0; i < axes.size(); ++i)
        if (!usedAxes[i]) mappedAxes.push_back(axes[i]);
    pad->Update(mappedButtons, mappedAxes, {});
}

// Frees the slot for reuse. When pads exist it also marks the pad disconnected, which posts
// "gamepad lost", and clears its description.
void Close(int32_t slot)
{
    Device& d = g_devices[slot];
    if (d.controller != nullptr) SDL_GameControllerClose(d.controller);
    if (d.joystick != nullptr) SDL_JoystickClose(d.joystick);
    d = Device{};
    if (size_t(slot) < g_pads.size()) {
        g_pads[size_t(slot)]->SetConnected(false);
        g_pads[size_t(slot)]->description.clear();
    }
}

// Free slots hold -1, so the caller must skip negative ids before asking.
bool Known(SDL_JoystickID instance)
{
    for (const Device& d : g_devices)
        if (d.instance == instance) return true;
    return false;
}

// Returns the first free slot in [first, end), or -1 when every one is taken.
int32_t FreeSlot(int32_t first, int32_t end)
{
    for (int32_t s = first; s < end; ++s)
        if (g_devices[s].instance < 0) return s;
    return -1;
}

// Devices gone are closed; new ones take the first free slot of their kind.
void Rescan()
{
    if (!g_started || g_pads.size() < GAMEPAD_SLOT_COUNT) return;
    for (int32_t s = 0; s < GAMEPAD_SLOT_COUNT; ++s) {
        const Device& d = g_devices[s];
        if (d.instance < 0) continue;
        // A controller's attachment is checked through its underlying joystick.
        SDL_Joystick* j = d.controller != nullptr ? SDL_GameControllerGetJoystick(d.controller) : d.joystick;
        if (j == nullptr || !SDL_JoystickGetAttached(j)) Close(s);
    }
    // SDL device indexes are walked on each rescan; instance ids tell an already opened device
    // from a new one.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
        if (instance < 0 || Known(instance)) continue;
        const bool controller = SDL_IsGameController(i) == SDL_TRUE;
        const int32_t slot = controller ? FreeSlot(0, GAMEPAD_CONTROLLER_SLOTS)
                                        : FreeSlot(GAMEPAD_CONTROLLER_SLOTS, GAMEPAD_SLOT_COUNT);
        // When every slot of its kind is taken, the device is left unopened and is tried again on
        // later rescans.
        if (slot < 0) continue;
        Device& d = g_devices[slot];
        CGamepad* pad = g_pads[size_t(slot)].get();
        if (controller) {
            d.controller = SDL_GameControllerOpen(i);
            // A failed open leaves the slot free, because instance stays -1.
            if (d.controller == nullptr) continue;
            const char* name = SDL_GameControllerName(d.controller);
            pad->description = name != nullptr ? name : "";
            const SDL_JoystickGUID guid = SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(d.controller));
            // Controllers keep only the GUID text; SetGUID is not called for them, so no mapping
            // is looked up here.
            pad->guid = Mapping_GuidText(guid.data);
        } else {
            d.joystick = SDL_JoystickOpen(i);
            if (d.joystick == nullptr) continue;
            const SDL_JoystickGUID guid = SDL_JoystickGetGUID(d.joystick);
            // SetGUID looks the mapping up, and the result also decides the description below: a
            // mapped joystick shows the mapping's name.
            pad->SetGUID(guid.data);
            const char* name = SDL_JoystickName(d.joystick);
            pad->description = pad->mapping != nullptr ? pad->mapping->name : (name != nullptr ? name : "");
        }
        // The instance is recorded only after a successful open, and that is what marks the slot
        // taken.
        d.instance = instance;
        // Game controllers connect when found; other joysticks at their
        // first poll.
        if (controller) pad->SetConnected(true);
    }
}

// Closes every open device and forgets it.
void CloseDevices()
{
    // Unlike Close, this leaves the pads untouched, so nothing is posted.
    for (Device& d : g_devices) {
        if (d.controller != nullptr) SDL_GameControllerClose(d.controller);
        if (d.joystick != nullptr) SDL_JoystickClose(d.joystick);
        d = Device{};
    }
}

}  // namespace

void Gamepad_CreateSlots()
{
    // A window made again (a relaunch) gets new slots: devices the old
    // slots held are closed, so that the enumeration after it opens them
    // into the new slots and announces them, not treat them as known.
    CloseDevices();
    g_pads.clear();
    for (int32_t s = 0; s < GAMEPAD_SLOT_COUNT; ++s)
        g_pads.push_back(std::make_unique<CGamepad>(s, s < GAMEPAD_CONTROLLER_SLOTS));
}

bool Gamepad_Supported() { return g_started; }

void Gamepad_EnumerateDevices()
{
    // Starts the subsystem on the first call only. A failed start leaves g_started false and is
    // retried on the next call.
    if (!g_started) g_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    Rescan();
}

void Gamepad_DeviceChange() { Rescan(); }

void Gamepad_Poll()
{
    if (!g_started || g_pads.size() < GAMEPAD_SLOT_COUNT) return;
    // Refreshes the state of open devices so the reads below see this poll's values.
    SDL_GameControllerUpdate();
    Rescan();
    for (int32_t s = 0; s < GAMEPAD_SLOT_COUNT; ++s) {
        const Device& d = g_devices[s];
        CGamepad* pad = g_pads[size_t(s)].get();
        if (d.controller != nullptr) {
            ReadController(pad, d.controller);
        } else if (d.joystick != nullptr) {
            ReadJoystick(pad, d.joystick);
            // A joystick becomes connected after its first read, so its first Update comes before
            // the discovered post.
            pad->SetConnected(true);
        }
    }
}

// Pads are deleted before the mapping records that their mapping pointers may name are freed.
void Gamepad_Stop()
{
    CloseDevices();
    g_pads.clear();
    Mapping_FreeAll();
}

void Gamepad_RediscoverAll()
{
    for (const auto& pad : g_pads)
        pad->PostDiscovered();
}

int32_t Gamepad_SlotCount() { return int32_t(g_pads.size()); }

CGamepad* Gamepad_Get(int32_t slot)
{
    return slot >= 0 && size_t(slot) < g_pads.size() ? g_pads[size_t(slot)].get() : nullptr;
}

// Sources load in rising priority. Records go to the list head, so for the same GUID the
// environment text beats the file, which beats SDL's built-ins.
void Gamepad_LoadDatabase()
{
    if (!g_started) g_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // SDL's own mappings for this platform stand first, as the built-in text.
    std::string builtIn;
    const int count = g_started ? SDL_GameControllerNumMappings() : 0;
    for (int i = 0; i < count; ++i) {
        char* line = SDL_GameControllerMappingForIndex(i);
        // Each line SDL returns is freed with SDL_free once it has been appended.
        if (line == nullptr) continue;
        builtIn += line;
        builtIn += "\n";
        SDL_free(line);
    }
    Mapping_LoadText(builtIn.c_str(), int64_t(builtIn.size()));
    Mapping_LoadFile("gamecontrollerdb.txt");
    if (const char* config = std::getenv("SDL_GAMECONTROLLERCONFIG")) {
        const std::string text(config);
        Mapping_LoadText(text.c_str(), int64_t(text.size()));
    }
}
