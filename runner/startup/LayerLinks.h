#pragma once
// What the layers above give lower ones at start-up, where a lower layer
// must reach behaviour that lives above it: each link is made once by
// `Startup_LinkLayers` (called by `Runner_InitSubsystems`), and the start-up
// sequence refuses to run while one is missing. Main thread only.

// Makes every link.
void Startup_LinkLayers();
// The first missing link, named for the start-up's report; null when
// every link is made.
const char* Startup_MissingLink();
