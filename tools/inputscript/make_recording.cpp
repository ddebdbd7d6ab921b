// make-recording SCRIPT OUTPUT: writes the input records of a script
// (tools/inputscript/README.md) for the runner's "-playback".
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/inputscript/InputScript.h"

// Reads the whole script named by the first argument and hands it, with the output path, to
// InputScript_WriteFile; exits 2 on a wrong argument count, 1 when the script cannot be opened or
// built, and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-recording SCRIPT OUTPUT\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "make-recording: %s: cannot be read\n", argv[1]);
        return 1;
    }
    // The extra parentheses keep this a variable rather than a function declaration; binary mode
    // keeps every byte, line endings included.
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string error;
    if (!inputscript::InputScript_WriteFile(script, argv[2], &error)) {
        // The error already carries its "line N:" part, so only the script path is put in front.
        std::fprintf(stderr, "make-recording: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
