// The error dialog's buttons and the runs in which no box may block.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/Error.h"
#include "runner/core/MemoryManager.h"
#include "runner/platform/ErrorDialog.h"
#include "runner/startup/ErrorReport.h"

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
        Error_Shutdown();
        Error_DialogsAllowed = true;
    }
};

// A form holding `text` as the error routines leave it.
ErrorFormRecord* FormWith(const char* text, bool nonFatal)
{
    ErrorForm_Create();
    MemoryManager_Free(ErrorForm->text);
    const auto size = static_cast<uint32_t>(std::strlen(text) + 1);
    ErrorForm->text = static_cast<char*>(MemoryManager_Alloc(size, __FILE__, __LINE__, false));
    std::memcpy(ErrorForm->text, text, size);
    ErrorForm->nonFatal = nonFatal ? 1 : 0;
    return ErrorForm;
}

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
        // A fatal report offers no Ignore: only Abort ends the dialog.
        {{ErrorDialogButton_Ignore, ErrorDialogButton_Abort}, false, 1, {"report", "report"}},
        {{ErrorDialogButton_Copy, ErrorDialogButton_Abort}, false, 1, {"report", "report"}},
        {{ErrorDialogButton_Clear, ErrorDialogButton_Ignore}, true, 0, {"report", " "}},
        {{}, true, 0, {"report"}},   // no box: the game goes on
        {{}, false, 1, {"report"}},  // no box: a fatal report ends it
    };
    for (const Case& c : cases) {
        g_presses = c.presses;
        g_shown.clear();
        EXPECT_EQ(ErrorDialog_Run(FormWith("report", c.nonFatal), ScriptedAsk), c.answer);
        EXPECT_EQ(g_shown, c.shown);
    }
}

TEST_F(ErrorDialogTest, CopyPutsTheReportOnTheClipboardAndNothingOnceCleared)
{
    SDL_SetClipboardText("");
    g_presses = {ErrorDialogButton_Copy, ErrorDialogButton_Abort};
    ErrorDialog_Run(FormWith("ERROR in\naction number 1 \xC3\xA9\xE2\x82\xAC", false), ScriptedAsk);
    char* clipboard = SDL_GetClipboardText();
    EXPECT_STREQ(clipboard, "ERROR in\naction number 1 \xC3\xA9\xE2\x82\xAC");
    SDL_free(clipboard);

    SDL_SetClipboardText("kept");
    g_presses = {ErrorDialogButton_Clear, ErrorDialogButton_Copy, ErrorDialogButton_Abort};
    ErrorDialog_Run(FormWith("report", false), ScriptedAsk);
    EXPECT_EQ(ErrorForm->text, nullptr);  // the report itself is dropped
    clipboard = SDL_GetClipboardText();
    EXPECT_STREQ(clipboard, "kept");
    SDL_free(clipboard);
}

TEST_F(ErrorDialogTest, OffscreenRunsShowNoBoxAndNeverBlock)
{
    EXPECT_FALSE(ErrorDialog_CanShow());
    ErrorDialog_ShowFatalMemory("Out of Memory!", "Fatal Memory Error");  // must return at once
    // Through the error reports: a non-fatal one goes on, a fatal one aborts.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Error_PrepareDialog("non-fatal", true));
    EXPECT_TRUE(Error_PrepareDialog("fatal", false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Break-on-error without a debugger attached must not end the process.
    ErrorForm_BreakOnError = true;
    EXPECT_EQ(ErrorForm_Show(), 1);
    ErrorForm_BreakOnError = false;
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
