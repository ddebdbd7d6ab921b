#pragma once
// Keeps the loaded GL driver libraries mapped until the process ends.
//
// Drivers unload themselves from exit handlers; anything they still hold at
// that moment is then reported by leak checkers with call stacks in code
// that is no longer mapped, which no report filter can name. Pinning the
// driver costs nothing at exit and leaves such reports attributable.
void GLDriver_KeepResident();
