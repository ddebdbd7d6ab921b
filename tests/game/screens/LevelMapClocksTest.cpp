// Which clock each piece of the level map and the endless entry runs on,
// with the game paused (`global.pause` 1, so the game time of a step is 0):
// what counts game time stands still, what counts real time (the key
// repeat, the boss markers' flicker, the reveal effect's tween) goes on.
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/screens/LevelMapGame.h"

GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {
namespace level_map_clocks {

class LevelMapClocksTest : public LevelMapGame {};

TEST_F(LevelMapClocksTest, GameTimeStandsStillWhilePausedAndRealTimeGoesOn)
{
    struct Row {
        const char* what;
        std::function<void()> setUp;
        std::function<double()> read;
        bool goesOn;
    };
    const auto nothing = [] {};
    const auto selector = [](const CodeVariableRef& v) {
        return std::function<double()>([&v] { return game::Get(Selector(), v).Real(); });
    };
    // -1 once the object is gone (the reveal effect destroys itself).
    const auto of = [](int object, const CodeVariableRef& v) {
        return std::function<double()>([object, &v] {
            CInstance* instance = First(object);
            return instance != nullptr ? game::Get(instance, v).Real() : -1.0;
        });
    };
    const Row rows[] = {
        {"the scroll easing", [this] { Press(SDLK_DOWN); }, selector(gv::mTargetY), false},
        {"the key repeat", [] { KeyDown(SDLK_DOWN); }, selector(gv::mButtonIndex), true},
        {"the highlight's pulse", nothing, of(obj::o_LevelButtonHighlight, gv::mElapsed), false},
        {"the boss markers' flicker", nothing,
         [] { return game::Get(Button(19), gv::mBossFlickerVisibility).Real(); }, true},
        {"the walker's fall",
         [this] {
             CInstance* walker = Walker();
             game::Set(walker, gv::mInnerState, 2);
             game::Set(walker, gv::mNextState, 2);
             game::Set(walker, gv::mButtonSrcIndex, 17);
             game::Set(walker, gv::mButtonIndex, 18);
             Steps(2);
         },
         of(obj::o_LevelSelectChar, gv::mT), false},
        {"the reveal effect", [this] { Create(obj::o_LevelButtonAppear2); },
         of(obj::o_LevelButtonAppear2, bv::image_xscale), true},
        {"the endless button's nudge", nothing, of(obj::o_ToEndlessButton, gv::mOffsetX), false},
        {"the endless button's glide", nothing, of(obj::o_ToEndlessButton, bv::y), false},
        {"the endless screen's character", [this] { Create(obj::o_EndlessLevelButton); },
         of(obj::o_EndlessLevelButton, gv::mElapsed), false},
    };
    for (const Row& row : rows) {
        Progress(20, 20, 18);
        game::Set(Save(), gv::hasPlayedEndless, 0);
        Enter();
        Frame();
        row.setUp();
        game::SetGlobal(gv::pause, 1);
        bool changed = false;
        double before = row.read();
        for (int step = 0; step < 50; ++step) {
            Frame();
            const double now = row.read();
            changed = changed || now != before;
            before = now;
        }
        EXPECT_EQ(changed, row.goesOn) << row.what;
        KeyUp(SDLK_DOWN);
        game::SetGlobal(gv::pause, 0);
        Frame();
    }
}

}  // namespace level_map_clocks
}  // namespace screens_test
