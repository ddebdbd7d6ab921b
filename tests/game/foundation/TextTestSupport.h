#pragma once
// Text tests run the game with a save area of their own ($XDG_DATA_HOME in
// a temporary folder) and with the game and save folders found afresh, so
// no user's saved language file and no earlier test's folders come in.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "runner/core/ProgramPaths.h"

namespace text_test_support {

class OwnSaveArea {
public:
    OwnSaveArea()
    {
        char root[] = "/tmp/text-test-XXXXXX";
        if (mkdtemp(root) != nullptr)
            root_ = root;
        if (const char* old = getenv("XDG_DATA_HOME"))
            old_ = old;
        setenv("XDG_DATA_HOME", root_.c_str(), 1);
        Main_ResetPaths();
    }
    ~OwnSaveArea()
    {
        if (old_.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        Main_ResetPaths();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    OwnSaveArea(const OwnSaveArea&) = delete;
    OwnSaveArea& operator=(const OwnSaveArea&) = delete;

    bool Made() const { return !root_.empty(); }

private:
    std::string root_;
    std::string old_;
};

}  // namespace text_test_support
