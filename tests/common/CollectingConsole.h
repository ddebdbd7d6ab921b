#pragma once
// A console that keeps what each Output call wrote as its own string, so a
// test sees the calls as made: one line, or one piece of a longer message.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/Console.h"

struct CollectingConsole : tagIConsole {
    void Output(const char* format, ...) override
    {
        va_list list;
        va_start(list, format);
        char buffer[4096];
        std::vsnprintf(buffer, sizeof buffer, format, list);
        va_end(list);
        lines.push_back(buffer);
    }
    std::vector<std::string> lines;
};
