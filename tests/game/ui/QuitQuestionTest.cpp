// The option button's quit question through the real start-up at a fixed
// step, with Backspace as SDL events and the runner's "--dialog-answer"
// answering the question as a player would, in the frame after it was
// shown: No lets the game go on and the button listen again; Yes ends the
// game.
#include <gtest/gtest.h>

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/support/AsyncRequest.h"
#include "runner/core/MainState.h"
#include "tests/game/common/PlayingGame.h"

GAME_BUILTIN(instance_destroy)

namespace {

constexpr double kNoDialog = -4;

class QuitQuestionTest : public game_test::PlayingGame {
protected:
    void StartAnswering(const char* answer)
    {
        extraArgs_ = {"--fixed-step", "--dialog-answer", answer};
        Start();
        GoTo(rm::temp);
        // The room as it stands once its opening wipe has gone.
        game::Call(bi::instance_destroy, nullptr, nullptr, {obj::o_TransitionIn});
        game::SetGlobal(gv::pause, 0);
        AddEnglishTexts();
        button_ = Create(obj::o_OptionButton);
        Frame();
    }

    // A frame with Backspace going down in it; it goes up again after.
    void Backspace()
    {
        KeyDown(SDLK_BACKSPACE);
        Frame();
        KeyUp(SDLK_BACKSPACE);
    }

    double DialogId() const { return Real(button_, gv::mDialogId); }

    CInstance* button_ = nullptr;
};

TEST_F(QuitQuestionTest, NoLetsTheGameGoOnAndTheButtonAskAgain)
{
    StartAnswering("no");
    ASSERT_EQ(DialogId(), kNoDialog);
    const int32_t asked = Async_NextRequestId();
    Backspace();
    ASSERT_EQ(DialogId(), asked) << "Backspace asks the quit question";
    // The answer arrives in the next frame; a Backspace in it, while the
    // question waits, asks nothing (a second question would leave its own
    // id behind).
    Backspace();
    EXPECT_EQ(DialogId(), kNoDialog);
    EXPECT_EQ(Async_NextRequestId(), asked + 1);
    EXPECT_EQ(Run_Running, 1);
    Frame();
    Backspace();
    EXPECT_EQ(DialogId(), asked + 1) << "the button listens again";
    EXPECT_EQ(Run_Running, 1);
}

TEST_F(QuitQuestionTest, YesEndsTheGame)
{
    StartAnswering("yes");
    Backspace();
    ASSERT_NE(DialogId(), kNoDialog);
    EXPECT_EQ(Run_Running, 1) << "the question waits for its answer";
    Frame();
    EXPECT_EQ(Run_Running, 0);
}

}  // namespace
