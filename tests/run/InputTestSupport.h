#pragma once
// Puts every input table, hook, the window state and what it reads of the
// header, the options and the pause event back to the state of a
// fresh start, so that each test sees only what it does itself.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "runner/data/GameHeader.h"
#include "runner/run/PauseEvent.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputEvents.h"
#include "runner/run/InputState.h"
#include "runner/run/Options.h"

inline void ResetInputAndWindow()
{
    IO_Live = IO_LiveState{};
    IO_Step = IO_StepState{};
    IO_Step.firstLatch = true;
    IO_ResetKeyMap();
    IO_TextLength = 0;
    std::memset(PointerTable_Window, 0, sizeof PointerTable_Window);
    std::memset(PointerTable_Game, 0, sizeof PointerTable_Game);
    GameWindow_Reset();
    GameHeader.infoFlags = 0;
    Options_Game = GameOptions{};
    Pause_Reset();
}

// IO start as a run has it once its first step has latched: input that
// arrives from here on reaches the next step.
inline void StartInput()
{
    IO_Init();
    IO_Update();
}

// Video stays up for the rest of the process, with the GL library held
// once more than any window holds it: a driver unloaded at every window's
// end would leave its allocations without a module to name them by.
inline void KeepVideoUp()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(SDL_GL_LoadLibrary(nullptr), 0) << SDL_GetError();
}
