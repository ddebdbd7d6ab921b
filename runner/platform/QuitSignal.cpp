/*
 * Pumps events in on the main thread and reports whether a quit waits in the queue, without
 * removing it.
 */
#include "runner/platform/QuitSignal.h"

#include <SDL.h>

#include "runner/core/Thread.h"

bool QuitSignal_Pending()
{
    if (!Thread_IsMain() || SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}
