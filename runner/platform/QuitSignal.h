#pragma once
// Whether the run has been asked to end while the main thread is busy
// inside one long step (the inflate of a large stream): a termination
// signal (SIGTERM, SIGINT) or a quit from the window system waits in the
// event queue. The window system notes a signal in its handler and queues
// the quit only when events are pumped in, so this pumps them in without
// taking any out; the frame's own pump then meets the quit and the run ends
// through the normal shut-down. Long loops call it every few megabytes of
// work and stop early when it answers true.

// False off the main thread and before the window system's events started.
bool QuitSignal_Pending();
