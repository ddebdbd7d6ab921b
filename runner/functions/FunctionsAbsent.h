#pragma once
// Built-in services that other threads use and that are not built yet.

// The start of the asynchronous stage: runs the script calls that other
// threads queued.
void Script_RunQueuedCalls();
