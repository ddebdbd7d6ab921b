// Buttons and panels say what they are: the level map's buttons, the endless
// entry, the continue panel's buttons, the consent box, the leaderboard
// buttons, the gamepad glyphs of the prompts, the share card and the coin
// video button through the real start-up at a fixed step. Each screen's frame is
// read back and every button's words or icon are found where the button
// draws them, and not the words of another button of the screen; the words
// stay inside the art's ground, so no button's mask grows by them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/foundation/InstanceCompat.h"
#include "runner/graphics/Surface.h"
#include "runner/object/InstanceList.h"
#include "tests/game/common/CaptionInk.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/screens/GuiOverFrame.h"
#include "tests/game/screens/LevelMapGame.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/PlaceholderArt.h"

GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {
namespace {

// The consent screen's room, outside the room order, has no generated name.
constexpr int kConsentRoom = 14;
// The dark bands over the view's top and bottom rows.
constexpr double kBand = 10;

// Art drawn with its origin at (x, y).
struct Drawn {
    int sprite;
    double x, y;
};

class ButtonCaptionPixelsTest : public LevelMapGame {
protected:
    void SetUp() override
    {
        LevelMapGame::SetUp();
        desc_ = game_test::GameDescription();
    }

    const datafile::SpriteDesc& Art(int sprite)
    {
        EXPECT_TRUE(desc_.sprites.at(size_t(sprite)).has_value());
        return *desc_.sprites.at(size_t(sprite));
    }

    std::string Words(int sprite)
    {
        const datafile::SpriteDesc& s = Art(sprite);
        return s.caption ? s.caption->texts.front() : std::string();
    }

    double Found(const game_test::Picture& grab, int sprite, double x, double y)
    {
        const datafile::SpriteDesc& s = Art(sprite);
        // Art at a half pixel lands on either neighbour, as the drawing
        // call rounds it: the better of the two.
        double best = 0;
        for (const double left : {std::floor(x), std::floor(x + 0.5)})
            for (const double top : {std::floor(y), std::floor(y + 0.5)})
                best = std::max(best, game_test::CaptionInkFound(grab, s, 0, int(left) - s.originX,
                                                                 int(top) - s.originY));
        return best;
    }

    // The frame as the window shows it: the room's picture with the GUI
    // drawing of these instances over it, in this order (the frame grab
    // alone holds no GUI layer).
    static game_test::Picture WithGui(const std::vector<CInstance*>& drawers)
    {
        if (drawers.empty())
            return game_test::GrabPicture();
        game_test::Picture f;
        EXPECT_TRUE(screen_flow_test::PictureUnderGui(drawers, &f.width, &f.height, &f.rgba));
        for (size_t i = 0; i < f.rgba.size(); i += 4)
            std::swap(f.rgba[i], f.rgba[i + 2]);  // blue first, as the frame grab
        return f;
    }

    // One drawn frame: each art shows its own words where it is drawn and
    // another art's words are not read there.
    void ExpectOwnWords(const char* screen, const std::vector<Drawn>& shown, const std::vector<CInstance*>& gui = {})
    {
        ASSERT_FALSE(shown.empty()) << screen;
        Frame();
        const game_test::Picture grab = WithGui(gui);
        ASSERT_FALSE(grab.rgba.empty());
        for (const Drawn& d : shown) {
            // Art at a half pixel is sampled on its texels' edges, which
            // may double or drop a column of its words.
            const bool halfPixel = d.x != std::floor(d.x) || d.y != std::floor(d.y);
            EXPECT_GT(Found(grab, d.sprite, d.x, d.y), halfPixel ? 0.8 : 0.9) << screen << ": " << Art(d.sprite).name;
            for (const Drawn& o : shown) {
                if (Words(o.sprite) == Words(d.sprite))
                    continue;
                EXPECT_LT(Found(grab, o.sprite, d.x, d.y), 0.75)
                    << screen << ": " << Art(d.sprite).name << " also reads as " << Art(o.sprite).name;
            }
        }
    }

    // Steps whose pixels nobody reads.
    void Wait(int steps)
    {
        game_test::UndrawnFrames undrawn;
        Steps(steps);
    }

    void EnterUndrawn(int room)
    {
        game_test::UndrawnFrames undrawn;
        Enter(room);
        // The spare room's letterbox closes the view beyond its play
        // column, where the art placed here stands: it is taken away.
        if (room == rm::temp)
            DestroyAll(obj::o_Letterbox);
    }

    CInstance* Place(int object, double x, double y)
    {
        return Instance_FindById(game::Run(kwl_Script_instance_create, nullptr, nullptr, {x, y, object}).Int());
    }

    // The art a level button shows: a locked level's is drawn over its own.
    static int LevelButtonArt(CInstance* button)
    {
        return game::Get(button, gv::mDisabled).Bool() ? spr::spr_347 : game::Get(button, bv::sprite_index).Int();
    }

    // The map's buttons whole on screen between the bands that edge the
    // view, the walker taken off the one it stands on.
    std::vector<Drawn> MapButtons()
    {
        game::Set(Walker(), bv::visible, false);
        std::vector<Drawn> shown;
        for (int level = 0; level < 27; ++level) {
            CInstance* button = Button(level);
            if (Y(button) >= kBand && Y(button) + 34 <= 320 - kBand)
                shown.push_back({LevelButtonArt(button), X(button), Y(button)});
        }
        return shown;
    }

    datafile::DataFileDesc desc_;
};

TEST_F(ButtonCaptionPixelsTest, EveryButtonShowsItsActionWhereItIsDrawn)
{
    const struct {
        int sprite;
        std::string words;
    } arts[] = {
        {spr::spr_317, "\u25b6"},                    // a level to play
        {spr::spr_329, "\u25b6"},
        {spr::spr_335, "\u2713"},                    // a level done
        {spr::spr_341, "\u2713"},
        {Asset("s_LevelButton4"), "\u25b6"},
        {Asset("s_LevelButtonDownTicked6"), "\u2713"},
        {spr::spr_347, "\u2229\n\u25a0"},            // a padlock: a locked level
        {spr::spr_350, "\u2620"},                    // a boss level's marker
        {spr::spr_354, "ENDLESS MODE"},              // the game's own text
        {spr::spr_201, "\u2715"},                    // no continue
        {spr::spr_202, "\u2715"},
        {spr::spr_207, "\u25b6 VIDEO"},              // the free continue
        {spr::spr_208, "\u25b6 VIDEO"},
        {spr::spr_212, "USED"},
        {spr::spr_209, "\u25cf"},                    // a coin, the price drawn beside it
        {spr::spr_210, "\u25cf"},
        {spr::spr_213, "\u25cf"},
        {spr::spr_086, "#1"},                        // the leaderboard
        {spr::spr_087, "#1"},
        {spr::spr_088, "#1"},
        {spr::spr_089, "#1"},
        {spr::spr_098, "\u2605"},                    // the achievements
        {spr::spr_099, "\u2605"},
        {spr::spr_101, "\u2713"},                    // the consent given
        {spr::spr_358, "A"},                         // the pad's face buttons: confirm,
        {spr::spr_359, "X"},                         // unlock,
        {spr::spr_360, "B"},                         // back
        {spr::spr_361, "Y"},                         // and options
        {spr::spr_195, "SHARE"},                     // the share card opens the share panel
        {spr::spr_217, "\u25b6 VIDEO\n+COINS"},      // a video watched for coins
        {spr::spr_218, "\u25b6 VIDEO\n+COINS"},
        {spr::spr_219, "\u25b6 VIDEO\n+COINS"},
        {spr::spr_220, "\u25b6 VIDEO\n+COINS"},
    };
    for (const auto& a : arts) {
        const datafile::SpriteDesc& s = Art(a.sprite);
        ASSERT_TRUE(s.caption.has_value()) << s.name;
        EXPECT_EQ(s.caption->texts.front(), a.words) << s.name;
        // A button is hit where its ground is; the words add no pixel to it.
        // (Art without a ground, drawn only, is its words.)
        if (s.shape == "none")
            continue;
        datafile::SpriteDesc bare = s;
        bare.caption.reset();
        const datafile::ArtImage worded = datafile::PlaceholderArt_Frames(s).at(0);
        const datafile::ArtImage ground = datafile::PlaceholderArt_Frames(bare).at(0);
        int grown = 0;
        for (int py = 0; py < s.height; ++py)
            for (int px = 0; px < s.width; ++px)
                grown += worded.Opaque(px, py) != ground.Opaque(px, py);
        EXPECT_EQ(grown, 0) << s.name << ": the words reach past the ground";
    }

    // The map with levels done, the walker's level and the endless entry;
    // then with locked levels below the first.
    game::Set(Save(), gv::hasPlayedEndless, true);  // the entry rests, unglowing
    Progress(20, 20, 3);
    EnterUndrawn(rm::levelselect);
    Wait(2);
    std::vector<Drawn> map = MapButtons();
    CInstance* entry = First(obj::o_ToEndlessButton);
    ASSERT_NE(entry, nullptr);
    game::Set(entry, gv::mActivated, true);  // its held look, as when chosen
    Wait(1);
    map.push_back({spr::spr_354, X(entry) + game::Get(entry, gv::mOffsetX).Real(), Y(entry)});
    ExpectOwnWords("level map", map);
    Progress(1, 1, 0);
    EnterUndrawn(rm::levelselect);
    Wait(2);
    ExpectOwnWords("level map, locked levels", MapButtons());

    // The continue panel, landed, with every choice open and with every
    // choice spent.
    const struct {
        const char* name;
        double coins, videoUsed;
        int video, coin;
    } panels[] = {{"continue panel", 999, 0, spr::spr_207, spr::spr_209},
                  {"continue panel, spent", 0, 1, spr::spr_212, spr::spr_213}};
    for (const auto& p : panels) {
        EnterUndrawn(rm::temp);
        game::Set(Save(), gv::coins, p.coins);
        game::SetOf(obj::o_GlobalVars, gv::videoContinued, p.videoUsed);
        CInstance* panel = Place(obj::o_ContinuePanel, 284, 90);
        {
            game_test::UndrawnFrames undrawn;
            for (int step = 0; step < 300 && !game::Equal(game::Get(panel, bv::y), game::Get(panel, gv::mTargetY));
                 ++step)
                Frame();
            Frame();  // the buttons follow the panel at the end of the step
        }
        ASSERT_TRUE(game::Equal(game::Get(panel, bv::y), game::Get(panel, gv::mTargetY))) << "never landed";
        CInstance* exit = First(obj::o_ContinueExitButton);
        CInstance* video = First(obj::o_ContinueVideo);
        CInstance* coin = First(obj::o_ContinueCoin);
        ASSERT_TRUE(exit != nullptr && video != nullptr && coin != nullptr);
        ExpectOwnWords(p.name,
                       {{spr::spr_201, X(exit), Y(exit)}, {p.video, X(video), Y(video)}, {p.coin, X(coin), Y(coin)}},
                       {panel, exit, video, coin});
    }

    // The consent box, ticked by a click.
    EnterUndrawn(kConsentRoom);
    CInstance* box = First(obj::o_CheckBox);
    ASSERT_NE(box, nullptr);
    MouseDown(X(box) + 12, Y(box) + 12);
    Wait(1);
    MouseUp(X(box) + 12, Y(box) + 12);
    Wait(1);
    ASSERT_EQ(game::Get(box, bv::sprite_index).Int(), spr::spr_101) << "the click ticked the box";
    ExpectOwnWords("consent box", {{spr::spr_101, X(box), Y(box)}}, {box});

    // The leaderboard and achievement buttons, and the game-over one risen.
    EnterUndrawn(rm::temp);
    CInstance* board = Place(obj::o_HighscoreButton, 60, 60);
    CInstance* awards = Place(obj::o_AchievementButton, 120, 60);
    CInstance* big = Place(obj::o_BigHighscoreButton, 200, 160);
    Wait(40);
    ExpectOwnWords("leaderboard buttons", {{spr::spr_086, X(board), Y(board)},
                                           {spr::spr_098, X(awards), Y(awards)},
                                           {spr::spr_088, X(big), Y(big)}},
                   {big});
}

// The prompts' gamepad glyphs, each drawn by a prompt in gamepad mode; the
// share card as the game-over screen raises it (without a picture, the card
// alone); the coin video button with its pulsing shine.
TEST_F(ButtonCaptionPixelsTest, GlyphsShareCardAndCoinVideoButtonShowTheirWords)
{
    EnterUndrawn(rm::temp);
    AttachPad();
    game::SetOf(obj::o_InputSystem, gv::mType, 1);
    std::vector<Drawn> glyphs;
    const int glyphSprites[] = {spr::spr_358, spr::spr_359, spr::spr_360, spr::spr_361};
    const double kPromptX[] = {60, 130, 270, 450};  // clear of the room's own lines
    for (int i = 0; i < 4; ++i) {
        CInstance* prompt = Place(obj::o_FlashingButtonInstruction, kPromptX[i], 60);
        game::Set(prompt, gv::mButtonSprite, glyphSprites[i]);
        // Without a caption a centred prompt's glyph, 16 wide right of its
        // origin at scale 1, ends 4 pixels left of the prompt's x + 16.
        game::Set(prompt, gv::mCaption, "");
        glyphs.push_back({glyphSprites[i], X(prompt) - 4, Y(prompt)});
    }
    Wait(1);
    ExpectOwnWords("gamepad glyphs", glyphs);

    EnterUndrawn(rm::temp);
    CInstance* card = Place(obj::o_ShareImage, 284, 150);
    CInstance* ad = Place(obj::o_CoinAdButton, 60, 240);
    Wait(60);  // the card has risen to its place
    ASSERT_TRUE(game::Equal(game::Get(card, bv::y), 150));
    ExpectOwnWords("share card and coin video button",
                   {{spr::spr_195, X(card), Y(card)}, {spr::spr_217, X(ad), Y(ad)}}, {card});
}

}  // namespace
}  // namespace screens_test
