// The selection scripts on the built game's select screen: what showing a
// locked character (affordable or not) or an unlocked one does to the
// caption, description, prompts, border, coin-ad button and medal; paying
// for an unlock, refused when it is unlocked already or costs more than
// the coins held; a boss win listed once.
#include <gtest/gtest.h>

#include "game/player/CharacterSelection.h"
#include "tests/game/player/SelectScreenGame.h"

// The macros give access to the bi:: and bv:: handles the helpers and checks below use.
GAME_BUILTIN(ds_list_delete)
GAME_BUILTIN(ds_list_find_index)
GAME_BUILTIN(ds_list_size)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(y)
GAME_BUILTIN_VARIABLE(ystart)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)

namespace player_test {
namespace {

class CharacterSelectionTest : public SelectScreenGame {
protected:
    // Shows character `index` as a move of the carousel does.
    void Show(int index)
    {
        // The index is written first and then passed to the script, matching what a carousel move
        // leaves in place.
        game::Set(Carousel(), gv::mCharIndex, index);
        game::Run(kwl_Script_set_character_name_display, Carousel(), Carousel(), {index});
    }

    // This is true while any instance of the object exists.
    bool Exists(int object) { return game::Call(bi::instance_exists, nullptr, nullptr, {object}).Bool(); }

    // This answers the name's position in the list held by the first o_SaveData, or -1 when it is
    // absent; the loop at the unlock test relies on that.
    double Listed(const CodeVariableRef& list, const char* name)
    {
        return game::Call(bi::ds_list_find_index, nullptr, nullptr, {game::Get(First(obj::o_SaveData), list), name})
            .Real();
    }

    // This reads the size of the same save-data list that Listed searches.
    double Size(const CodeVariableRef& list)
    {
        return game::Call(bi::ds_list_size, nullptr, nullptr, {game::Get(First(obj::o_SaveData), list)}).Real();
    }

    CInstance* Box() { return First(obj::o_CharacterDescription); }
    CInstance* Name() { return First(obj::o_CharacterName); }
};

TEST_F(CharacterSelectionTest, ALockedCharacterShowsItsPriceAndThePromptOnlyWhenAffordable)
{
    const struct {
        double coins;
        bool prompt;
    } cases[] = {{2500, true}, {2499, false}};
    for (const auto& c : cases) {
        Coins(c.coins);
        Enter();
        Settle();
        CInstance* adButton = First(obj::o_CoinAdButton);
        // The ad button is forced active so the test can see whether Show turns it off.
        game::Set(adButton, gv::mActive, 1);
        Show(12);
        EXPECT_EQ(Text(Name(), gv::mCaption), "???\nCOST: 2500");
        EXPECT_EQ(Real(Name(), gv::mToTint), c.prompt ? 0 : 1) << c.coins;
        EXPECT_EQ(Exists(obj::o_ShinyUnlock), c.prompt) << c.coins;
        EXPECT_FALSE(Exists(obj::o_FlashingConfirmLabel));
        EXPECT_EQ(Real(adButton, gv::mActive), c.prompt ? 0 : 1) << "only an affordable one hides the ad";
        // A locked character's description box drops 10 below its ystart and is tinted; an
        // unlocked one sits at ystart.
        EXPECT_EQ(Real(Box(), bv::y), Real(Box(), bv::ystart) + 10);
        EXPECT_EQ(Real(Box(), gv::mToTint), 1);
        EXPECT_EQ(Real(First(obj::o_MedalDisplay), bv::visible), 0);
        EXPECT_EQ(Text(First(obj::o_SaveData), gv::charName), "Player") << "a locked one never becomes current";
        if (c.prompt) {
            EXPECT_EQ(Real(First(obj::o_ShinyUnlock), gv::mMovementOffsetY), 20);
        }
        // The name pops in; the border of a poor player moves out to 100.
        Steps(20);
        EXPECT_DOUBLE_EQ(Real(Name(), bv::image_xscale), 1);
        if (c.prompt) {
            EXPECT_DOUBLE_EQ(Real(First(obj::o_ShinyUnlock), gv::mMovementOffsetY), 0);
        } else {
            EXPECT_DOUBLE_EQ(Real(First(obj::o_SpikyBG), gv::mOffset), 100);
        }
    }
}

TEST_F(CharacterSelectionTest, AnUnlockedCharacterBecomesCurrentWithItsNameAndMedal)
{
    const struct {
        bool beaten;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        Unlock("Kong");
        if (c.beaten)
            BeatBoss("Kong");
        Enter();
        CInstance* medal = First(obj::o_MedalDisplay);
        Settle();
        // The medal reaches full size while still hidden, so the beaten case can show Show
        // resetting it to 0.
        ASSERT_EQ(Real(medal, bv::image_xscale), 3) << "grown while invisible";
        Show(7);
        EXPECT_EQ(Text(First(obj::o_SaveData), gv::charName), "Kong");
        EXPECT_EQ(Text(Name(), gv::mCaption), "KONG");
        EXPECT_EQ(Real(Name(), gv::mToTint), 0);
        EXPECT_EQ(Real(Box(), bv::y), Real(Box(), bv::ystart));
        EXPECT_EQ(Real(Box(), gv::mToTint), 0);
        EXPECT_EQ(Text(Box(), gv::mCaption).find("UNDEFINED"), std::string::npos) << Text(Box(), gv::mCaption);
        EXPECT_FALSE(Exists(obj::o_ShinyUnlock));
        CInstance* confirm = First(obj::o_FlashingConfirmLabel);
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(Real(confirm, bv::visible), 1);
        EXPECT_EQ(Real(confirm, gv::mMovementOffsetY), 20);
        EXPECT_EQ(Real(confirm, gv::mElapsed), 0);
        EXPECT_EQ(Real(medal, bv::visible), c.beaten ? 1 : 0);
        EXPECT_EQ(Real(medal, bv::image_xscale), c.beaten ? 0 : 3) << "shown again, it pops up from nothing";
        if (!c.beaten)
            continue;
        // 20 a second: full size after 9 steps, not 8.
        Steps(8);
        EXPECT_NEAR(Real(medal, bv::image_xscale), 8 * 20.0 / 60, 1e-6);
        Step();
        EXPECT_NEAR(Real(medal, bv::image_xscale), 3, 1e-6);
        EXPECT_EQ(Real(medal, bv::image_yscale), Real(medal, bv::image_xscale));
    }
}

TEST_F(CharacterSelectionTest, ALockedCharacterNeverShowsTheMedal)
{
    Coins(5000);
    // The boss is beaten and the coins would pay, but index 12 is still locked, so no medal
    // appears.
    BeatBoss("Motoko");
    Enter();
    Show(12);
    EXPECT_EQ(Real(First(obj::o_MedalDisplay), bv::visible), 0);
}

TEST_F(CharacterSelectionTest, AnUnlockIsPaidAndSavedOnlyWhenDueAndAffordable)
{
    // "Player" costs 0 and unlocks with no coins; Tallow has no price, so it never unlocks, even
    // with 5000.
    const struct {
        const char* name;
        double coins;
        bool alreadyUnlocked;
        bool unlocks;
        double coinsAfter;
    } cases[] = {
        {"Motoko", 2500, false, true, 0},
        {"Motoko", 3000, false, true, 500},
        {"Motoko", 2499, false, false, 2499},
        {"Motoko", 5000, true, false, 5000},
        {"Player", 0, false, true, 0},
        {"Tallow", 5000, false, false, 5000},
    };
    for (const auto& c : cases) {
        CInstance* save = First(obj::o_SaveData);
        // Each case from its own start ("Player" comes unlocked).
        const game::Value unlocked = game::Get(save, gv::unlockedCharacters);
        // Every copy of the name is removed, until Listed answers -1, so each case starts with the
        // character locked unless the case unlocks it itself.
        for (double at; (at = Listed(gv::unlockedCharacters, c.name)) != -1;)
            game::Call(bi::ds_list_delete, nullptr, nullptr, {unlocked, at});
        Coins(c.coins);
        if (c.alreadyUnlocked)
            Unlock(c.name);
        // The save marker is cleared first, so FileSaved afterwards tells whether this call alone
        // wrote the file.
        ForgetSaveFile();
        const double before = Size(gv::unlockedCharacters);
        game::Run(kwl_Script_unlock_character, nullptr, nullptr, {c.name});
        EXPECT_EQ(Real(save, gv::coins), c.coinsAfter) << c.name << " " << c.coins;
        EXPECT_EQ(FileSaved(), c.unlocks) << c.name << " " << c.coins;
        // The list grows by exactly one entry, and only when the unlock goes through.
        EXPECT_EQ(Size(gv::unlockedCharacters), before + (c.unlocks ? 1 : 0)) << c.name << " " << c.coins;
    }
}

TEST_F(CharacterSelectionTest, ABossWinIsListedOnceAndNotSaved)
{
    ForgetSaveFile();
    const double before = Size(gv::beatenBossCharacters);
    // The second call with the same name must neither add a second entry nor write the save file.
    game::Run(kwl_Script_set_character_beaten_boss, nullptr, nullptr, {"Kong"});
    game::Run(kwl_Script_set_character_beaten_boss, nullptr, nullptr, {"Kong"});
    EXPECT_EQ(Size(gv::beatenBossCharacters), before + 1);
    EXPECT_NE(Listed(gv::beatenBossCharacters, "Kong"), -1);
    EXPECT_FALSE(FileSaved());
}

}  // namespace
}  // namespace player_test
