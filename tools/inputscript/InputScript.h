#pragma once
// Recorded input written from a readable script, so that a test reads as a
// play session: the records (runner/run/InputRecord.h) that the runner's
// "-record" would have written for that input, for "-playback". The format
// is in README.md beside this file. The script is played through the
// runner's own input writers and latch, so that the step tables follow the
// runner's rules exactly; the engine's input state is put back afterwards.

#include <cstdint>
#include <string>
#include <vector>

namespace inputscript {

// The records of the script, one per step; false with `error` set to
// "line N: what is wrong" when the script cannot be read.
bool InputScript_Build(const std::string& script, std::vector<uint8_t>* records, std::string* error);

// The same, written to `path` (replaced whole, or left alone on failure).
bool InputScript_WriteFile(const std::string& script, const std::string& path, std::string* error);

}  // namespace inputscript
