#pragma once
// The command line: its argument list (every token, in order, for
// `parameter_count` and `parameter_string`) and the runner options it sets.
//
// The program receives its arguments as a vector of UTF-8 texts and never
// joins them into one text: a game name that holds a quote or a blank stays
// one argument and can never turn into an option. Options are compared
// exactly and case-sensitively; a token that matches nothing is ignored
// (it stays in the argument list); an option with a value takes the next
// token as its value, whatever it looks like, and a missing value reads as
// an empty text. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/CommandLineOptions.h"

// Parses the program's arguments (argv[0] included, as the first entry of
// the argument list). `gameFileBesideProgram` tells whether a "data.win"
// lies beside the program: "-debug" only counts while no game file is known.
void ParseCommandLine(const std::vector<std::string>& arguments, bool gameFileBesideProgram);
void ParseCommandLine(int argc, const char* const* argv);

// Whether "data.win" lies in the program's folder.
bool CommandLine_GameFileBesideProgram();

// The sleep margin as every source of it (command line, `options.ini`, the
// options chunk) stores it: negative values become 0, and no margin is
// longer than the longest single wait.
constexpr int32_t kLongestSleepMargin = 3000;
int32_t CommandLine_ClampSleepMargin(int32_t milliseconds);

// Debug mode as "-debug" and the ini key "Debug" switch it: on, the debug
// flag, the overlay shown and the physics assertions; off, the debug flag
// cleared.
void CommandLine_SetDebugMode(bool on);

// The banner and the usage lines printed by a run without a game file.
void Main_PrintUsage();
