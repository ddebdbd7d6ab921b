// CPU time of one gamepad poll with all 12 slots taken: four game
// controllers (standard layout, rumble sent) and eight plain joysticks,
// read raw or through a mapping, every one SDL's virtual joystick whose
// values change between polls. The poll also looks for devices that came
// or went, as it does every step.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "runner/core/Console.h"
#include "runner/run/Gamepad.h"
#include "runner/run/GamepadDevices.h"

namespace {

// Holds one handle per slot in attach order, with null where an open failed; ok turns false at the
// first failure and stops the rest of the set-up.
struct Pads {
    std::vector<SDL_Joystick*> handles;
    bool ok = true;
};

// The first GAMEPAD_CONTROLLER_SLOTS devices are controllers and the rest are plain sticks. A
// failed handle is still pushed, so DetachAll sees every slot.
Pads AttachAll(bool mapped)
{
    Pads pads;
    for (int i = 0; i < GAMEPAD_SLOT_COUNT && pads.ok; ++i) {
        const bool controller = i < GAMEPAD_CONTROLLER_SLOTS;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN);
        desc.naxes = 6;
        desc.nbuttons = 15;
        // Only the plain sticks get a hat; the mapping's dp entries read h0 from it.
        desc.nhats = controller ? 0 : 1;
        desc.name = controller ? "Bench Controller" : "Bench Stick";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        SDL_Joystick* j = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        pads.ok = j != nullptr;
        pads.handles.push_back(j);
    }
    // Slots are created and devices enumerated only after every virtual device exists, so the
    // enumeration finds all twelve.
    Gamepad_CreateSlots();
    Gamepad_EnumerateDevices();
    Gamepad_Poll();  // the plain sticks connect at their first poll
    for (int s = 0; s < GAMEPAD_SLOT_COUNT && pads.ok; ++s) {
        CGamepad* pad = Gamepad_Get(s);
        pads.ok = pad != nullptr && pad->IsConnected();
        // Only the plain-stick slots get a mapping, keyed by the pad's own guid, and only in the
        // mapped run.
        if (pads.ok && mapped && s >= GAMEPAD_CONTROLLER_SLOTS)
            pad->SetMappingFromString(
                (pad->guid + ",Bench,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"
                             "leftstick:b8,rightstick:b9,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
                             "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,")
                    .c_str());
    }
    return pads;
}

void DetachAll(Pads& pads)
{
    for (SDL_Joystick* j : pads.handles)
        if (j != nullptr)
            SDL_JoystickClose(j);
    // Walks downwards so that detaching one device does not shift the indices still to be visited.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
        if (SDL_JoystickIsVirtual(i))
            SDL_JoystickDetachVirtual(i);
    Gamepad_Stop();
}

void PollTwelve(benchmark::State& state, bool mapped)
{
    // A silent console stands in for MainConsole during the run; the saved one is restored at the
    // end.
    DummyConsole quiet;
    tagIConsole* savedMain = MainConsole;
    MainConsole = &quiet;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Pads pads = AttachAll(mapped);
    if (!pads.ok) {
        state.SkipWithError("a virtual pad did not attach or connect");
    } else {
        int16_t value = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // The value wraps in int16_t, and 997 is odd, so button 0 flips on every poll. The
            // changes are made while the timer is paused, so only Gamepad_Poll is timed.
            value = int16_t(value + 997);
            for (size_t i = 0; i < pads.handles.size(); ++i) {
                SDL_JoystickSetVirtualAxis(pads.handles[i], 0, value);
                SDL_JoystickSetVirtualButton(pads.handles[i], 0, Uint8(value & 1));
            }
            state.ResumeTiming();
            Gamepad_Poll();
        }
    }
    // Cleanup runs on the skip path too, because a partial attach leaves devices open.
    DetachAll(pads);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    MainConsole = savedMain;
}

void BM_GamepadPollTwelveRaw(benchmark::State& state) { PollTwelve(state, false); }
void BM_GamepadPollTwelveMapped(benchmark::State& state) { PollTwelve(state, true); }

}  // namespace

BENCHMARK(BM_GamepadPollTwelveRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GamepadPollTwelveMapped)->Unit(benchmark::kMicrosecond);
