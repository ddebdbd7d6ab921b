// The rooms' creation code through the built game's real start-up: the
// first room makes the seven managers in order, saves and moves on, and
// the later rooms assemble their screens and reset what they start from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/ErrorsReturn.h"
#include "game/foundation/DelayedAction.h"
#include "runner/core/Error.h"
#include "runner/object/InstanceList.h"
#include "runner/support/SaveSandbox.h"
#include "tests/game/common/PlayingGame.h"

// Each GAME_BUILTIN line gives a bi:: name called below, and each GAME_BUILTIN_VARIABLE line a
// bv:: name read below.
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(instance_number)
GAME_BUILTIN(instance_find)
GAME_BUILTIN(instance_activate_object)
GAME_BUILTIN(sprite_get_width)
GAME_BUILTIN(ds_map_find_value)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(room)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(sprite_width)
GAME_BUILTIN_VARIABLE(sprite_height)

namespace foundation_test {
namespace {

// Every test starts from the built game's real start-up, so the init room has already run. The
// helpers call game code with the o_GlobalVars instance as both self and other.
class RoomCreationTest : public game_test::PlayingGame {
protected:
    void SetUp() override
    {
        PlayingGame::SetUp();
        Start();
        // Every helper goes through Globals(), so a start without o_GlobalVars fails here rather
        // than inside each test.
        ASSERT_NE(First(obj::o_GlobalVars), nullptr);
    }

    // The run values' holder; persistent, it is made anew in every room.
    static CInstance* Globals() { return First(obj::o_GlobalVars); }

    // Reads the current room through the globals instance's built-in room variable.
    double Room() const { return game::Get(Globals(), bv::room).Real(); }
    double Script(int script) const { return game::CallScript(script, Globals(), Globals()).Real(); }
    bool Exists(int target) const { return game::Call(bi::instance_exists, Globals(), Globals(), {target}).Bool(); }
    // The count comes from the game's own instance_number, so it counts the way the game does.
    int Count(int object) const
    {
        return game::Call(bi::instance_number, Globals(), Globals(), {object}).Int();
    }

    // The creations waiting on a delay, as (x, y, object, seconds).
    std::vector<std::vector<double>> Delayed() const
    {
        // The o_DelayObj instances are walked in instance_find order, taking mParams 0 to 2 and
        // mDuration. The comparisons below therefore depend on the order in which the room made
        // the delays. Count is called again on each pass.
        std::vector<std::vector<double>> out;
        for (int i = 0; i < Count(obj::o_DelayObj); ++i) {
            CInstance* wait = Instance_FindById(
                game::Call(bi::instance_find, Globals(), Globals(), {obj::o_DelayObj, i}).Int());
            out.push_back({game::Get(wait, gv::mParams, 0).Real(), game::Get(wait, gv::mParams, 1).Real(),
                           game::Get(wait, gv::mParams, 2).Real(), Real(wait, gv::mDuration)});
        }
        return out;
    }
};

TEST_F(RoomCreationTest, InitMakesTheSevenManagersInOrderSavesAndMovesOn)
{
    // Ids grow with each creation, starting from last = 0, so each manager's id must exceed the
    // one before it for the order to hold.
    const int managers[] = {obj::o_InputSystem, obj::o_SaveData,  obj::o_TextManager,    obj::o_CharacterData,
                            obj::o_DtUpdater,   obj::o_GlobalVars, obj::o_HighscoreManager};
    double last = 0;
    for (const int manager : managers) {
        SCOPED_TRACE(manager);
        EXPECT_EQ(Count(manager), 1);
        ASSERT_NE(First(manager), nullptr);
        const double made = Real(First(manager), bv::id);
        EXPECT_GT(made, last) << "made after the one before";
        last = made;
    }
    EXPECT_EQ(Room(), rm::splash) << "the room after init";
    // The save's path in the sandbox. Its existence right after start-up shows init wrote the save
    // before leaving.
    EXPECT_TRUE(std::filesystem::exists(SaveSandbox_WritePathQuiet("save.sav"))) << "init's end saves";

    // They outlive the rooms, one of each.
    GoTo(rm::charselect);
    GoTo(rm::title);
    for (const int manager : managers)
        EXPECT_EQ(Count(manager), 1) << manager;
}

TEST_F(RoomCreationTest, GameResetsTheRunValuesEachTimeAndKeepsTheMenusChoices)
{
    struct Row {
        const CodeVariableRef* variable;
        double value;
    };
    // Each visit first sets the reset fields to 55 or 56, a different value per visit, so a value
    // left over from the first visit cannot pass the second.
    const Row reset[] = {
        {&gv::currCoins, 0},       {&gv::startScrollingOnContinue, 0}, {&gv::coinContinued, 0},
        {&gv::videoContinued, 0},  {&gv::coinModifier, 1},             {&gv::scrollSpeedModifier, 1},
        {&gv::lostGame, 0},        {&gv::countinueCount, 0},           {&gv::flashPosX, -100000},
        {&gv::flashPosY, -100000}, {&gv::continueCostPercentage, 0.2},
    };
    // selectedLevelIndex 7 and isEndless 1 must survive the room. levelMaxDist 1234 and
    // mControllerLostEvent 1 are set to show that both get reset.
    const Row kept[] = {{&gv::selectedLevelIndex, 7}, {&gv::isEndless, 1}};
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        for (const Row& row : reset)
            game::Set(Globals(), *row.variable, 55 + visit);
        for (const Row& row : kept)
            game::Set(Globals(), *row.variable, row.value);
        game::Set(Globals(), gv::levelMaxDist, 1234);
        game::Set(First(obj::o_InputSystem), gv::mControllerLostEvent, 1);
        GoTo(rm::game);
        ASSERT_EQ(Room(), rm::game);
        for (const Row& row : reset)
            EXPECT_EQ(Real(Globals(), *row.variable), row.value) << row.variable->name;
        for (const Row& row : kept)
            EXPECT_EQ(Real(Globals(), *row.variable), row.value) << row.variable->name;
        // The spawner the room makes sets the chosen course up: endless mode
        // is kept, so the endless course and its full distance.
        EXPECT_EQ(Real(Globals(), gv::levelMaxDist), 750);
        EXPECT_EQ(Real(First(obj::o_InputSystem), gv::mControllerLostEvent), 0);
        // All seven objects must be made by the game room on every visit.
        for (const int object : {obj::o_ScreenFilter, obj::o_GameLogic, obj::o_CameraMan, obj::o_HitFxPool,
                                 obj::o_TransitionIn, obj::o_Letterbox, obj::o_PlayerPath})
            EXPECT_TRUE(Exists(object)) << object;
        EXPECT_FALSE(Exists(obj::o_TouchIndicator)) << "a desktop shows no touch zones";
    }
}

TEST_F(RoomCreationTest, OnlyTallowGetsTheFreeBossContinue)
{
    const struct {
        const char* character;
        double before, after;
    } cases[] = {{"Tallow", 0, 1}, {"Player", 0, 0}, {"Player", 1, 1}, {"tallow", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        // charName is set on o_SaveData, where the game room reads it on entry.
        game::Set(First(obj::o_SaveData), gv::charName, c.character);
        game::Set(Globals(), gv::freeBossContinue, c.before);
        GoTo(rm::game);
        EXPECT_EQ(Real(Globals(), gv::freeBossContinue), c.after);
    }
}

TEST_F(RoomCreationTest, CharselectAssemblesTheSelectScreen)
{
    CInstance* save = First(obj::o_SaveData);
    game::Set(save, gv::charName, "Biker");
    // firstPlay is 1 before the room and must be 0 after it, which shows charselect clears it.
    game::Set(Globals(), gv::firstPlay, 1);
    GoTo(rm::charselect);
    ASSERT_EQ(Room(), rm::charselect);
    EXPECT_EQ(Real(Globals(), gv::firstPlay), 0);

    // Screen edges and centres come from the game's own scripts, so positions are checked against
    // their answers rather than fixed numbers.
    const double cx = Script(scr::get_screencenter_x), bottom = Script(scr::get_screen_bottom);
    const double right = Script(scr::get_screen_right);
    CInstance* display = First(obj::o_CharacterDisplay);
    ASSERT_NE(display, nullptr);
    const double displayY = Real(display, bv::y);
    EXPECT_EQ(Real(display, bv::x), 0);
    // 0.4 * 320 = 128, two fifths of the view's height of 320.
    EXPECT_EQ(displayY, 0.4 * 320);

    CInstance* name = First(obj::o_CharacterName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Real(name, bv::x), cx);
    // The name sits 14 below the display: 128 + 14 = 142.
    EXPECT_EQ(Real(name, bv::y), 0.4 * 320 + 14);
    CInstance* ad = First(obj::o_CoinAdButton);
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(Real(ad, gv::mActive), 0) << "hidden and disabled";
    // The ad button is centred by taking half of spr_217's width off the screen centre.
    const double adWidth = game::Call(bi::sprite_get_width, Globals(), Globals(), {spr::spr_217}).Real();
    EXPECT_EQ(Real(ad, bv::x), cx - adWidth / 2);
    EXPECT_EQ(Real(ad, bv::y), displayY + 75);
    CInstance* description = First(obj::o_CharacterDescription);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(Real(description, bv::y), displayY + 80);
    // The expected caption is looked up in o_CharacterData's characterDescriptions map under
    // "Biker". The non-empty check below keeps a missing map entry from matching a missing
    // caption.
    const game::Value expected = game::Call(
        bi::ds_map_find_value, Globals(), Globals(),
        {game::Get(First(obj::o_CharacterData), gv::characterDescriptions), "Biker"});
    EXPECT_EQ(Text(description, gv::mCaption), expected.Text());
    EXPECT_FALSE(Text(description, gv::mCaption).empty()) << "the shown character's description";
    CInstance* medal = First(obj::o_MedalDisplay);
    ASSERT_NE(medal, nullptr);
    EXPECT_EQ(Real(medal, bv::x), cx + 30);
    EXPECT_EQ(Real(medal, bv::y), displayY - 60);
    for (const int object : {obj::o_ScreenFilter, obj::o_CameraMan, obj::o_CoinLabel, obj::o_TransitionIn,
                             obj::o_SpikyBG})
        EXPECT_TRUE(Exists(object)) << object;

    // The unlock prompt is there but waits, deactivated.
    EXPECT_FALSE(Exists(obj::o_ShinyUnlock));
    // instance_exists answers false while the prompt is deactivated, so it is activated before its
    // position can be read.
    game::Call(bi::instance_activate_object, Globals(), Globals(), {obj::o_ShinyUnlock});
    ASSERT_TRUE(Exists(obj::o_ShinyUnlock));
    CInstance* unlock = First(obj::o_ShinyUnlock);
    EXPECT_EQ(Real(unlock, bv::x), cx);
    EXPECT_EQ(Real(unlock, bv::y), bottom - 30);

    // The prompts come later, on the frame time.
    EXPECT_FALSE(Exists(obj::o_OptionsLabel));
    // Each row is (x, y, object, seconds). The options and go-back prompts stack 6 in from the
    // right edge, at 12 and 28 down, and the confirm label waits at the unlock prompt's place.
    const std::vector<std::vector<double>> delayed = Delayed();
    const std::vector<std::vector<double>> expectedDelays = {
        {right - 6, 12, double(obj::o_OptionsLabel), 0.25},
        {right - 6, 28, double(obj::o_GoBackLabel), 0.35},
        {cx, bottom - 30, double(obj::o_FlashingConfirmLabel), 0.25},
    };
    EXPECT_EQ(delayed, expectedDelays);
}

TEST_F(RoomCreationTest, MapScreensPutTheEndlessButtonsByTheirCorners)
{
    GoTo(rm::levelselect);
    const double left = Script(scr::get_screen_left), right = Script(scr::get_screen_right);
    const double bottom = Script(scr::get_screen_bottom);
    // is_endless_ready picks which of the two corner buttons the room made. The right and bottom
    // edges of its sprite sit 10 and 30 in from the screen's edges.
    const int button = Script(scr::is_endless_ready) > 0.5 ? obj::o_ToEndlessButton : obj::o_ToEndlessLocked;
    CInstance* corner = First(button);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(Real(corner, bv::x) + Real(corner, bv::sprite_width), right - 10);
    EXPECT_EQ(Real(corner, bv::y) + Real(corner, bv::sprite_height), bottom - 30);
    // On levelselect the go-back and confirm prompts sit at the left edge. The endless room is
    // later expected to make the same three delays.
    const std::vector<std::vector<double>> prompts = {
        {right - 6, 12, double(obj::o_OptionsLabel), 0.25},
        {left + 6, 12, double(obj::o_GoBackLabel), 0.25},
        {left + 6, 28, double(obj::o_ConfirmLabel), 0.35},
    };
    EXPECT_EQ(Delayed(), prompts);

    GoTo(rm::endless);
    const double cx = Script(scr::get_screencenter_x), cy = Script(scr::get_screencenter_y);
    CInstance* endless = First(obj::o_EndlessLevelButton);
    ASSERT_NE(endless, nullptr);
    // The button counts as centred when its x plus half its sprite's width is the screen centre.
    EXPECT_EQ(Real(endless, bv::x) + Real(endless, bv::sprite_width) / 2, cx) << "centred";
    EXPECT_EQ(Real(endless, bv::y), cy - 20);
    CInstance* label = First(obj::o_EndlessModeLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Real(label, bv::y), cy + 16);
    EXPECT_EQ(Delayed(), prompts);
}

TEST_F(RoomCreationTest, ScreensPlaceTheirControllersFromTheViewSize)
{
    // The view is 569 x 320.
    const struct {
        int room, object;
        double x, y;
    } cases[] = {
        {rm::instructions, obj::o_InstructionLogic, 284.5, 145},
        {rm::halloffame, obj::o_HallOfFameLogic, 284.5, 145},
        {rm::tutorial, obj::o_Tutorial, 284.5, 110},
        {rm::wrappingtutorial, obj::o_WrappingTutorial, 284.5, 110},
        {rm::macroreward, obj::o_RewardsBar, 284.5, 160},
        {rm::macroreward, obj::o_RewardsMsg, 284.5, 200},
    };
    // 284.5 is 569 / 2, the view's horizontal centre; the heights differ per room. Each row enters
    // its room afresh, macroreward twice, and every screen must also make o_CameraMan.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        GoTo(c.room);
        CInstance* made = First(c.object);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Real(made, bv::x), c.x);
        EXPECT_EQ(Real(made, bv::y), c.y);
        EXPECT_TRUE(Exists(obj::o_CameraMan));
    }
}

TEST_F(RoomCreationTest, TitleEndingIntroAndTempSetWhatTheyStartFrom)
{
    // A music manager is made here so title finds one to reset. 28 is only a value different from
    // the -4 that title sets.
    CInstance* music = Create(obj::o_MusicMan);
    game::Set(music, gv::mMusicType, 28);
    GoTo(rm::title);
    EXPECT_EQ(Real(First(obj::o_MusicMan), gv::mMusicType), -4) << "the next track starts afresh";
    EXPECT_TRUE(Exists(obj::o_Title));

    // pause 1, dtModifier 0.5 and playCutscene 0 are the opposite of what ending sets, so each
    // check shows a reset.
    game::SetGlobal(gv::pause, 1);
    game::SetGlobal(gv::dtModifier, 0.5);
    game::Set(First(obj::o_SaveData), gv::playCutscene, 0);
    GoTo(rm::ending);
    EXPECT_EQ(game::Global(gv::pause).Real(), 0);
    EXPECT_EQ(game::Global(gv::dtModifier).Real(), 1);
    EXPECT_EQ(Real(First(obj::o_SaveData), gv::playCutscene), 1) << "the intro plays again";
    EXPECT_TRUE(Exists(obj::o_WhiteScreenIn));
    CInstance* ledge = First(obj::o_Platform);
    ASSERT_NE(ledge, nullptr);
    // Compared as floats, since 9.4 has no exact binary value. The ledge sits 4 left of the
    // gamespace's left edge and 9.4 above its bottom.
    EXPECT_FLOAT_EQ(Real(ledge, bv::x), Script(scr::get_gamespace_left) - 4);
    EXPECT_FLOAT_EQ(Real(ledge, bv::y), Script(scr::get_gamespace_bottom) - 9.4);

    GoTo(rm::intro);
    CInstance* backdrop = First(obj::o_IntroBG);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(Real(backdrop, bv::depth), 101) << "its layer's depth, raised by one";

    GoTo(rm::temp);
    CInstance* player = First(obj::o_Player);
    ASSERT_NE(player, nullptr);
    const double cx = Script(scr::get_screencenter_x), cy = Script(scr::get_screencenter_y);
    EXPECT_EQ(Real(player, bv::x), cx);
    EXPECT_EQ(Real(player, bv::y), cy);
    CInstance* platform = First(obj::o_Platform);
    ASSERT_NE(platform, nullptr);
    // Centred under the player once it knows its width.
    const game::Value width = game::Get(platform, gv::platformWidth);
    // While platformWidth is undefined, the platform's x is the centre. Once it is set, x is the
    // centre less half the width and 0.1: a width of 64 gives cx - 32.1.
    EXPECT_FLOAT_EQ(Real(platform, bv::x), width.IsUndefined() ? cx : cx - (width.Real() / 2 + 0.1));
    EXPECT_EQ(Real(platform, bv::y), cy + 40);
    // The two score lists sit 103 to the right and 278 to the left of the centre.
    EXPECT_EQ(Real(First(obj::o_GlobalScoreList), bv::x), cx + 103);
    EXPECT_EQ(Real(First(obj::o_FriendScoreList), bv::x), cx - 278);
}

TEST_F(RoomCreationTest, AnAbsentObjectsGameVariableReadsZeroItsBuiltInOneIsFatal)
{
    // Room `game` asks the save data for the character: without one it
    // reads 0, which is no "Tallow".
    game::Set(Globals(), gv::freeBossContinue, 0);
    // With o_SaveData destroyed, the game room's read of charName falls on an object with no
    // instance.
    game::Call(bi::instance_destroy, Globals(), Globals(), {obj::o_SaveData});
    ASSERT_FALSE(Exists(obj::o_SaveData));
    GoTo(rm::game);
    EXPECT_EQ(Room(), rm::game);
    EXPECT_EQ(Real(Globals(), gv::freeBossContinue), 0);
    // A game variable of an object with no instances reads as the number 0, and so does one of an
    // id no instance has.
    const game::Value absent = game::GetOf(obj::o_SaveData, gv::charName);
    EXPECT_EQ(absent.Kind(), uint32_t(VALUE_NUMBER));
    EXPECT_EQ(absent.Real(), 0);
    EXPECT_EQ(game::GetOf(999999, gv::charName).Real(), 0) << "an id no instance has";

    // With an ErrorsReturn in scope, the failed read of the built-in x leaves its error in
    // Error_Last. Its text must name the missing object's index.
    ErrorsReturn errorsReturn;
    game::GetOf(obj::o_SaveData, bv::x);
    ASSERT_NE(Error_Last, nullptr);
    EXPECT_NE(std::string(Error_Last->text != nullptr ? Error_Last->text : "")
                  .find("Unable to find any instance for object index '" + std::to_string(obj::o_SaveData) + "'"),
              std::string::npos);
}

}  // namespace
}  // namespace foundation_test
