// The error dialog's buttons and the runs in which no box may block.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "runner/core/EngineHooks.h"
#include "runner/core/Error.h"
#include "runner/platform/ErrorDialog.h"
#include "runner/core/MemoryManager.h"

namespace {

// The buttons a user presses, in order, and the texts the box showed.
std::vector<int> g_presses;
std::vector<std::string> g_shown;

int ScriptedAsk(const char* text, bool /*offerIgnore*/)
{
    g_shown.emplace_back(text);
    if (g_presses.empty()) return -1;
    const int button = g_presses.front();
    g_presses.erase(g_presses.begin());
    return button;
}

class ErrorDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        g_presses.clear();
        g_shown.clear();
    }
    void TearDown() override
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EngineHooks_Reset();
        Error_Shutdown();
        Error_DialogsAllowed = true;
    }
};

TEST_F(ErrorDialogTest, ButtonsAnswerAbortOrIgnoreAndCopyOrClearAskAgain)
{
    struct Case {
        std::vector<int> presses;
        bool nonFatal;
        int answer;
        std::vector<std::string> shown;
    } cases[] = {
        {{ErrorDialogButton_Abort}, true, 1, {"report"}},
        {{ErrorDialogButton_Ignore}, true, 0, {"report"}},
        {{ErrorDialogButton_Ignore}, false, 1, {"report"}},  // a fatal report cannot be ignored
        {{ErrorDialogButton_Copy, ErrorDialogButton_Abort}, false, 1, {"report", "report"}},
        {{ErrorDialogButton_Clear, ErrorDialogButton_Ignore}, true, 0, {"report", ""}},
        {{}, true, 0, {"report"}},   // no box: the game goes on
        {{}, false, 1, {"report"}},  // no box: a fatal report ends it
    };
    for (const Case& c : cases) {
        g_presses = c.presses;
        g_shown.clear();
        EXPECT_EQ(ErrorDialog_Run("report", c.nonFatal, ScriptedAsk), c.answer);
        EXPECT_EQ(g_shown, c.shown);
    }
}

TEST_F(ErrorDialogTest, CopyPutsTheReportOnTheClipboard)
{
    SDL_SetClipboardText("");
    g_presses = {ErrorDialogButton_Copy, ErrorDialogButton_Abort};
    ErrorDialog_Run("ERROR in\naction number 1", false, ScriptedAsk);
    char* clipboard = SDL_GetClipboardText();
    EXPECT_STREQ(clipboard, "ERROR in\naction number 1");
    SDL_free(clipboard);
}

TEST_F(ErrorDialogTest, OffscreenRunsShowNoBoxAndNeverBlock)
{
    EXPECT_FALSE(ErrorDialog_CanShow());
    ErrorDialog_Install();
    EXPECT_EQ(EngineHooks.ErrorDialog_Show, &ErrorDialog_Show);
    EXPECT_EQ(MemoryManager_FatalBox, &ErrorDialog_ShowFatalMemory);
    ErrorDialog_ShowFatalMemory("Out of Memory!", "Fatal Memory Error");  // must return at once
    // Through the error reports: a non-fatal one goes on, a fatal one aborts.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Error_PrepareDialog("non-fatal", true));
    EXPECT_TRUE(Error_PrepareDialog("fatal", false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ErrorDialogTest, NoBoxWithoutVideoOrWhenDialogsAreOff)
{
    Error_DialogsAllowed = false;
    EXPECT_FALSE(ErrorDialog_CanShow());
    Error_DialogsAllowed = true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(ErrorDialog_CanShow());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
}

}  // namespace
