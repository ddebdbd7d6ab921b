/*
 * A mark set by Pause_RegisterEvent becomes registered at the next Pause_UpdateEvent and is
 * dropped at the one after, with each change logged to the debug console.
 */
#include "runner/run/PauseEvent.h"

#include "runner/core/Console.h"

namespace {

bool g_marked = false;
bool g_registered = false;

}  // namespace

void Pause_RegisterEvent() { g_marked = true; }

void Pause_UpdateEvent()
{
    if (g_marked) {
        g_marked = false;
        g_registered = true;
        DebugConsole->Output("Pause event has been registered for this frame\n");
    } else if (g_registered) {
        g_registered = false;
        DebugConsole->Output("Pause event has been unregistered\n");
    }
}

bool Pause_EventRegistered() { return g_registered; }

void Pause_Reset() { g_marked = g_registered = false; }
