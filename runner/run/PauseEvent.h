#pragma once
// The pause event: the window procedure marks it when the game window loses
// the activation to no other window, and the step after the input latch
// registers it for that one step; the step after unregisters it. Main
// thread only.

void Pause_RegisterEvent();
void Pause_UpdateEvent();
// True while the pause event is registered for this step.
bool Pause_EventRegistered();
// Nothing marked or registered (a new run).
void Pause_Reset();
