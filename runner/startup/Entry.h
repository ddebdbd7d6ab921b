#pragma once
// The program's entry: prepares the process, finds the game, runs passes
// of start-up, frames and shut-down until no game asks for another, and
// answers the exit code. Main thread only.

// The whole program; `main` hands over its arguments as they are.
int Runner_Main(int argc, char** argv);
