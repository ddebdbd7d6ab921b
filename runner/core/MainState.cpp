/*
 * Defines the run-state globals with their start values: the run begins stopped, on its first
 * pass, with drawing enabled, health at 100, lives at -1 and cursor sprite -1.
 */
#include "runner/core/MainState.h"

uint8_t Run_Running = 0;
bool Run_QuitRequested = false;
bool Run_StoppedAfterCreationCode = false;
bool Run_Relaunch = false;
bool Run_FirstPass = true;
bool Run_LaunchedByGame = false;
int32_t Run_ExitCode = 0;
bool Run_DrawEnabled = true;
bool Run_DebuggerPaused = false;
bool Run_WaitForDebugger = false;
bool Run_BreakpointsSuspended = false;
double Run_Score = 0.0;
double Run_Lives = -1.0;
double Run_Health = 100.0;
int32_t Run_TransitionKind = 0;
int32_t Run_CursorSprite = -1;
std::string Run_CaptionScore;
std::string Run_CaptionLives;
std::string Run_CaptionHealth;
