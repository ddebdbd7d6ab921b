#pragma once
// The language files the build puts beside data.win, read as the tests
// expect them: the twelve locale codes in index order and one key's text.

#include <filesystem>
#include <fstream>
#include <string>
#include "tests/game/GamePaths.h"

namespace language_files {

inline const char* const kCodes[] = {"en", "fr", "ru", "it", "de", "es", "br", "tr", "cn", "tw", "jp", "kr"};

// The text of a key in the locale's file; "UNDEFINED" when it has none.
inline std::string FileText(const char* code, const std::string& key)
{
    std::ifstream file(std::filesystem::path(GAME_DATA_FILE).parent_path() / (std::string(code) + ".txt"));
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "UNDEFINED";
}

}  // namespace language_files
