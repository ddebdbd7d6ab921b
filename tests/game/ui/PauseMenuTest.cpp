// The pause menu over a run, through the real start-up at a fixed step with
// keys as SDL events: it pauses, dims the view to a quarter, ducks loud
// music, steps the sound and music levels round, and only its full-screen
// entry writes the save.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "runner/core/MemoryManager.h"
#include "runner/graphics/Screenshot.h"
#include "tests/game/ui/MenuTestSupport.h"

GAME_BUILTIN(file_delete)
GAME_BUILTIN(file_exists)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(window_get_fullscreen)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(image_index)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(object_index)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Helpers that open the pause menu the way a run's controller would, walk its selection, and check
// the save file; `music_` is filled by `Open` and read back by the tests.
class PauseMenuTest : public menu_test::MenuTest {
protected:
    // The menu as the run's controller opens it, with music playing at
    // `musicGain`.
    CInstance* Open(double musicGain = 1)
    {
        // An existing music man is reused, so repeated `Open` calls in one test all act on the
        // same instance that `music_` points to.
        music_ = First(obj::o_MusicMan) != nullptr ? First(obj::o_MusicMan) : Create(obj::o_MusicMan);
        // Gain and pitch are set before the menu is created, because the ducking is read right
        // after `Create` with no frame run in between.
        game::Set(music_, gv::mVolume, musicGain);
        game::Set(music_, gv::mPitch, 1);
        CInstance* menu = Create(obj::o_UIPauseContainer);
        // The menu sits at (284, 110); its entries are expected at x 284 and at y 110, 145, 180
        // and 215.
        game::Set(menu, bv::x, 284);
        game::Set(menu, bv::y, 110);
        return menu;
    }

    // Waits out the entrance, then presses down until `mActiveIndex` equals `entry`, so `entry`
    // must be an index the menu holds (0 to 3 here).
    void Select(CInstance* menu, int entry)
    {
        // Presses start only once the entrance is over, so each down press moves the selection of
        // a settled menu.
        UntilActive(menu);
        while (game::Get(menu, gv::mActiveIndex).Int() != entry)
            Press(SDLK_DOWN);
    }

    // The save counts as written when "save.sav" exists, so a test must delete the file first (see
    // the sound and music test).
    static bool SaveWritten() { return game::Call(bi::file_exists, nullptr, nullptr, {"save.sav"}).Bool(); }
    static int Count(int object) { return game::Call(bi::instance_number, nullptr, nullptr, {object}).Int(); }

    CInstance* music_ = nullptr;
};

TEST_F(PauseMenuTest, OpeningPausesTheRunWithFourEntriesAndDucksOnlyLoudMusic)
{
    struct Case {
        double gain;
        double pitchAfter, gainAfter;
    };
    // Gain above 0.5 is ducked to pitch 0.5 and gain 0.3, so 1 and 0.51 both end at (0.5, 0.3).
    // Gain of 0.5 or less is left as it was: 0.5 stays (1, 0.5) and 0.2 stays (1, 0.2).
    const Case cases[] = {{1, 0.5, 0.3}, {0.51, 0.5, 0.3}, {0.5, 1, 0.5}, {0.2, 1, 0.2}};
    for (const Case& c : cases) {
        CInstance* menu = Open(c.gain);
        EXPECT_TRUE(game::Global(gv::pause).Bool());
        EXPECT_EQ(game::Get(music_, gv::mPitch).Real(), c.pitchAfter) << "gain " << c.gain;
        EXPECT_EQ(game::Get(music_, gv::mVolume).Real(), c.gainAfter) << "gain " << c.gain;
        Destroy(menu);
        // The pause is cleared by hand so the next case opens over an unpaused run.
        game::SetGlobal(gv::pause, 0);
    }

    CInstance* menu = Open();
    // One step so the container has made its entries before `Element` reads them.
    Frame();
    EXPECT_EQ(game::Get(menu, bv::depth).Real(), -100000);
    const int objects[] = {obj::o_MuteAllButton, obj::o_MuteMusicButton, obj::o_GameOverHomeButton,
                           obj::o_UIFullscreenButton};
    for (int i = 0; i < 4; ++i) {
        CInstance* entry = Element(menu, i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(game::Get(entry, bv::object_index).Real(), objects[i]);
        // Each entry sits one depth nearer than the menu's -100000, so it draws over the menu.
        EXPECT_EQ(game::Get(entry, bv::depth).Real(), -100001);
        EXPECT_EQ(game::Get(entry, bv::x).Real(), 284);
        EXPECT_EQ(game::Get(entry, bv::y).Real(), 110 + 35 * i) << "desktop entries start at the menu's own y";
        // `mButton` and `mUIElements` name the same instances, slot for slot.
        EXPECT_TRUE(game::Equal(game::Get(menu, gv::mButton, i), game::Get(menu, gv::mUIElements, i)));
    }
    EXPECT_EQ(game::Global(gv::dt).Real(), 0) << "the run stands still";
}

TEST_F(PauseMenuTest, TheViewBehindIsDimmedToAQuarter)
{
    // A bright entry at (60, 20) gives the sampled pixel something that can be seen to dim.
    CInstance* backdrop = Create(obj::o_UITextButton);
    game::Set(backdrop, bv::x, 60);
    game::Set(backdrop, bv::y, 20);
    auto pixel = [](int column, int row, uint8_t out[3]) {
        int32_t width = 0, height = 0;
        uint8_t* pixels = Graphics_GrabScreen(&width, &height);
        ASSERT_NE(pixels, nullptr);
        ASSERT_LT(column, width);
        ASSERT_LT(row, height);
        // The grab is row-major RGBA at 4 bytes a pixel, so (column, row) starts at byte (row ×
        // width + column) × 4. The buffer is freed after the three channels are copied.
        const uint8_t* p = pixels + (size_t(row) * size_t(width) + size_t(column)) * 4;
        for (int i = 0; i < 3; ++i)
            out[i] = p[i];
        MemoryManager_Free(pixels);
    };
    Frame();
    uint8_t before[3], after[3];
    pixel(20, 20, before);
    // A dark pixel would meet the quarter check trivially, so the pixel must first be bright.
    ASSERT_GT(before[0] + before[1] + before[2], 60) << "the backdrop entry is drawn there";
    Open();
    Frame();
    pixel(20, 20, after);
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(int(after[i]) - int(before[i]) / 4), 1) << "channel " << i;
}

TEST_F(PauseMenuTest, SoundAndMusicStepRoundTheirLevelsAndOnlyFullScreenWritesTheSave)
{
    struct Step {
        bool on;
        double level;
        int idle, selected;
        double frame;
    };
    struct Case {
        int entry;
        const CodeVariableRef& on;
        const CodeVariableRef& level;
        Step steps[5];
    };
    // Each step is the state after one confirm, starting from on at level 0. Levels go 1, 2, 3. At
    // 4 the entry turns off and swaps to its off sprites at frame 0. The fifth press turns it back
    // on at level 0.
    const Case cases[] = {
        {0, gv::playSound, gv::soundVolume,
         {{true, 1, spr::spr_118, spr::spr_119, 1},
          {true, 2, spr::spr_118, spr::spr_119, 2},
          {true, 3, spr::spr_118, spr::spr_119, 3},
          {false, 4, spr::spr_120, spr::spr_121, 0},
          {true, 0, spr::spr_118, spr::spr_119, 0}}},
        {1, gv::playMusic, gv::musicVolume,
         {{true, 1, spr::spr_122, spr::spr_123, 1},
          {true, 2, spr::spr_122, spr::spr_123, 2},
          {true, 3, spr::spr_122, spr::spr_123, 3},
          {false, 4, spr::spr_124, spr::spr_125, 0},
          {true, 0, spr::spr_122, spr::spr_123, 0}}},
    };
    CInstance* save = First(obj::o_SaveData);
    game::Call(bi::file_delete, nullptr, nullptr, {"save.sav"});
    CInstance* menu = Open();
    for (const Case& c : cases) {
        // The same open menu serves both cases; each one starts its setting on at level 0.
        game::Set(save, c.on, 1);
        game::Set(save, c.level, 0);
        Select(menu, c.entry);
        CInstance* entry = Element(menu, c.entry);
        for (const Step& s : c.steps) {
            Press(SDLK_RETURN);
            EXPECT_EQ(game::Get(save, c.on).Bool(), s.on) << "entry " << c.entry << " level " << s.level;
            EXPECT_EQ(game::Get(save, c.level).Real(), s.level) << "entry " << c.entry;
            EXPECT_EQ(game::Get(entry, gv::mIdleSprite).Real(), s.idle) << "entry " << c.entry << " level " << s.level;
            EXPECT_EQ(game::Get(entry, gv::mSelectedSprite).Real(), s.selected);
            // `Press` runs two steps, so the selected sprite is already showing when it is read.
            EXPECT_EQ(game::Get(entry, bv::sprite_index).Real(), s.selected) << "shown from the next step on";
            EXPECT_EQ(game::Get(entry, bv::image_index).Real(), s.frame) << "entry " << c.entry << " level " << s.level;
        }
    }
    EXPECT_FALSE(SaveWritten()) << "levels stay in the save data until the room ends";

    Select(menu, 3);
    // Read before the press, since the press flips it.
    const bool wasFull = game::Call(bi::window_get_fullscreen, nullptr, nullptr).Bool();
    Press(SDLK_RETURN);
    EXPECT_TRUE(SaveWritten());
    EXPECT_EQ(game::Get(save, gv::fullscreen).Bool(), !wasFull);
}

TEST_F(PauseMenuTest, HomeStartsOneWayOutToTheLevelMapAndPopsEachTime)
{
    CInstance* menu = Open();
    Select(menu, 2);
    CInstance* home = Element(menu, 2);
    // Two presses check that each confirm leaves exactly one wipe toward the level map and scales
    // the entry up.
    for (int press = 0; press < 2; ++press) {
        Press(SDLK_RETURN);
        ASSERT_EQ(Count(obj::o_TransitionOut), 1) << "press " << press;
        EXPECT_EQ(game::GetOf(obj::o_TransitionOut, gv::mTargetRoom).Real(), rm::levelselect);
        EXPECT_GT(game::Get(home, bv::image_xscale).Real(), 1.05) << "press " << press;
        EXPECT_TRUE(game::Global(gv::pause).Bool()) << "the next room lifts the pause";
        // Well inside the wipe's 0.35 s, which then leaves the room.
        for (int step = 0; step < 10; ++step)
            Frame();
    }
}

}  // namespace
