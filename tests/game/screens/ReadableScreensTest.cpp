// Words a new player must be able to read on the screens of a first run,
// through the real start-up at a fixed step, each found in the drawn frame:
// the level map's locked endless sign (drawn at half opacity), the select
// screen's coin count (drawn at 70 % of its colours), the game-over title
// above the distance number, the options menu's language entry in every
// language, and the play column with nothing of the player beyond its walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "game/foundation/InstanceCompat.h"
#include "game/foundation/Text.h"
#include "game/world/LevelSetup.h"
#include "tests/game/common/CaptionInk.h"
#include "tests/game/common/UndrawnFrames.h"
#include "tests/game/screens/GuiOverFrame.h"
#include "tests/game/screens/LevelMapGame.h"
#include "tools/datafile/DataFileDesc.h"
#include "tools/datafile/PlaceholderArt.h"

GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(view_get_camera)
GAME_BUILTIN_VARIABLE(localeIndex)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(visible)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace screens_test {
namespace readable_screens {

struct Rgb {
    double r, g, b;
};

// Relative luminance of a screen colour (sRGB), and the contrast ratio of
// two colours as the usual legibility rules count it: 3 is the least for
// large bold text, 4.5 for small text.
double Luminance(Rgb c)
{
    auto channel = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double Contrast(Rgb a, Rgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A pixel's box, inclusive; empty until a pixel is added.
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int count = 0;
    void Add(int x, int y)
    {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        ++count;
    }
};

class ReadableScreensTest : public LevelMapGame {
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

    static Rgb At(const game_test::Picture& p, int x, int y)
    {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height)
            return {-255, -255, -255};
        const uint8_t* px = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        return {double(px[2]), double(px[1]), double(px[0])};
    }

    static bool Near(Rgb a, Rgb b, double margin)
    {
        return std::abs(a.r - b.r) <= margin && std::abs(a.g - b.g) <= margin && std::abs(a.b - b.b) <= margin;
    }

    // The pixels of `colour` in the box (left, top) to (right, bottom).
    static Box Ink(const game_test::Picture& p, Rgb colour, double margin, int left, int top, int right, int bottom)
    {
        Box box;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (Near(At(p, x, y), colour, margin))
                    box.Add(x, y);
        return box;
    }

    // The frame as the window shows it in the play room: the room's picture
    // with the colour pass's GUI drawing over it.
    static game_test::Picture PlayRoomPicture()
    {
        game_test::Picture f;
        CInstance* pass = First(obj::o_GfxPostprocessing);
        EXPECT_NE(pass, nullptr);
        if (pass == nullptr)
            return f;
        EXPECT_TRUE(screen_flow_test::PictureUnderGui({pass}, &f.width, &f.height, &f.rgba));
        for (size_t i = 0; i < f.rgba.size(); i += 4)
            std::swap(f.rgba[i], f.rgba[i + 2]);
        return f;
    }

    void Locale(int index)
    {
        game::Set(First(obj::o_TextManager), bv::localeIndex, index);
        game::Run(kwl_Script_load_text, nullptr, nullptr, {game::Run(kwl_Script_get_locale, nullptr, nullptr)});
    }

    void Wait(int steps)
    {
        game_test::UndrawnFrames undrawn;
        Steps(steps);
    }

    datafile::DataFileDesc desc_;
};

// The locked sign is drawn at half opacity over the map's backdrop: its
// words, as they land on screen, stand at least 9 pixels tall and keep the
// contrast small text needs against the sign's own ground beside them.
TEST_F(ReadableScreensTest, LockedEndlessSignReadsOverTheMap)
{
    Progress(13, 13, 0);
    {
        game_test::UndrawnFrames undrawn;
        Enter();
        Steps(3);
    }
    CInstance* sign = First(obj::o_ToEndlessLocked);
    ASSERT_NE(sign, nullptr);
    Frame();
    const game_test::Picture grab = game_test::GrabPicture();
    ASSERT_FALSE(grab.rgba.empty());

    const datafile::SpriteDesc& s = Art(game::Get(sign, bv::sprite_index).Int());
    ASSERT_TRUE(s.caption.has_value());
    const datafile::ArtImage art = datafile::PlaceholderArt_Frames(s).at(0);
    const uint32_t inkColour = s.caption->colour, ground = s.colour;
    auto is = [&](int ax, int ay, uint32_t c) {
        const uint8_t* a = &art.rgba[(size_t(ay) * size_t(art.width) + size_t(ax)) * 4];
        return a[0] == (c & 0xFF) && a[1] == (c >> 8 & 0xFF) && a[2] == (c >> 16 & 0xFF);
    };
    const int left = int(X(sign) + game::Get(sign, gv::mOffsetX).Real()) - s.originX;
    const int top = int(Y(sign) + game::Get(sign, gv::mOffsetY).Real()) - s.originY;
    Box words;
    Rgb ink{0, 0, 0}, bare{0, 0, 0};
    int bareCount = 0;
    for (int ay = 2; ay < s.height - 2; ++ay)
        for (int ax = 2; ax < s.width - 2; ++ax) {
            const Rgb shown = At(grab, left + ax, top + ay);
            if (is(ax, ay, inkColour)) {
                words.Add(ax, ay);
                ink = {ink.r + shown.r, ink.g + shown.g, ink.b + shown.b};
            } else if (is(ax, ay, ground)) {
                bare = {bare.r + shown.r, bare.g + shown.g, bare.b + shown.b};
                ++bareCount;
            }
        }
    ASSERT_GT(words.count, 12) << "the sign carries no words";
    ASSERT_GT(bareCount, 0);
    ink = {ink.r / words.count, ink.g / words.count, ink.b / words.count};
    bare = {bare.r / bareCount, bare.g / bareCount, bare.b / bareCount};
    EXPECT_GE(words.bottom - words.top + 1, 9) << "the words' height on screen";
    EXPECT_GE(Contrast(ink, bare), 4.5) << "words " << ink.r << "," << ink.g << "," << ink.b << " on " << bare.r << ","
                                        << bare.g << "," << bare.b;
    // The whole sign on screen, clear of the play column.
    EXPECT_GE(left, 375);
    EXPECT_LE(left + s.width, grab.width);
    EXPECT_LE(top + s.height, grab.height);
}

// The select screen draws its coin count at 70 % of its colours over the
// room's ground: the face of the words keeps the contrast large bold text
// needs against the ground around them.
TEST_F(ReadableScreensTest, SelectScreenCoinCountStandsOutFromItsGround)
{
    game::Set(Save(), gv::coins, 0);
    {
        game_test::UndrawnFrames undrawn;
        Enter(rm::charselect);
        Steps(2);
    }
    Frame();
    const game_test::Picture grab = game_test::GrabPicture();
    ASSERT_FALSE(grab.rgba.empty());
    const Rgb face{124, 115, 56};
    const Box words = Ink(grab, face, 2, 0, 0, 200, 60);
    ASSERT_GT(words.count, 40) << "COINS 0 drawn in its face colour";
    // The ground: the colour most pixels of the band the words stand in show.
    std::map<std::tuple<int, int, int>, int> seen;
    for (int y = words.top; y <= words.bottom; ++y)
        for (int x = 0; x < 200; ++x) {
            const Rgb c = At(grab, x, y);
            ++seen[{int(c.r), int(c.g), int(c.b)}];
        }
    const auto ground = std::max_element(seen.begin(), seen.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; })
                            ->first;
    const Rgb g{double(std::get<0>(ground)), double(std::get<1>(ground)), double(std::get<2>(ground))};
    EXPECT_GE(Contrast(face, g), 3.0) << "on " << g.r << "," << g.g << "," << g.b;
}

// The game-over title risen to its place and the distance number counted up
// beneath it, in a story level (the number rides the bar's end: a short run
// and a finished level) and in endless mode (larger, in the middle): the
// title's letters end above the number's top with room between them, and
// stay on screen.
TEST_F(ReadableScreensTest, GameOverTitleStandsClearOfTheDistanceNumber)
{
    const struct {
        const char* name;
        bool endless;
        double fraction;  // of the level's end distance
    } cases[] = {{"short run", false, 0.1}, {"finished", false, 1}, {"endless", true, 1}};
    const Rgb titleInk{255, 120, 40}, numberFace{255, 236, 117};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            game_test::UndrawnFrames undrawn;
            Enter(rm::game);
        }
        CInstance* global = First(obj::o_GlobalVars);
        game::SetOf(obj::o_GlobalVars, gv::isEndless, c.endless);
        const double end = game_test::Answer(kwl_Script_get_max_distance);
        const double meters = c.endless ? 888.8 : std::min(999.9, c.fraction * end);
        game::SetOf(obj::o_GameLogic, gv::playerScore, c.endless ? meters : c.fraction * end);
        // What the player's death sets up before the game-over screen.
        for (const int pass : {obj::o_GfxPreprocessing, obj::o_GfxPostprocessing})
            game::Run(kwl_Script_instance_create, global, global, {0, 0, pass});
        CInstance* number = Create(obj::o_DistanceCounterGUI);
        game::Set(number, gv::mPlayerMeters, meters);
        game::CallScript(scr::start_gameover_anim, global, global, {1});
        Wait(300);  // the title risen, the number counted up
        Frame();
        ASSERT_TRUE(game::Equal(game::Get(First(obj::o_ToastedLabel), bv::y), 85));
        ASSERT_NEAR(game::Get(number, gv::mCurrMeters).Real(), meters, 0.05);
        const game_test::Picture picture = PlayRoomPicture();
        ASSERT_FALSE(picture.rgba.empty());

        const Box title = Ink(picture, titleInk, 30, 0, 0, picture.width - 1, picture.height / 2);
        ASSERT_GT(title.count, 300) << "the title's letters";
        const int nx = int(game::Get(number, gv::mPosX).Real()), ny = int(game::Get(number, gv::mPosY).Real());
        const Box digits = Ink(picture, numberFace, 24, nx - 50, ny - 30, nx + 50, ny + 30);
        ASSERT_GT(digits.count, 20) << "the number's face";
        EXPECT_GE(digits.top - title.bottom, 4) << "the title ends at " << title.bottom << ", the number starts at "
                                                << digits.top;
        EXPECT_GT(title.left, 0);
        EXPECT_LT(title.right, picture.width - 1);
        EXPECT_GT(title.top, 0);
    }
}

// The options menu's language entry draws the language's own name on its
// button, idle and selected, at the menu font in the Latin and English
// locales, at seven tenths in Russian and 2 pixels higher in the East Asian
// ones: all of the name's ink lies inside the button, clear of its edge.
TEST_F(ReadableScreensTest, LanguageEntryNameStaysInsideItsButton)
{
    const struct {
        int localeIndex;  // into the text manager's codes
        const char* name;
    } locales[] = {{0, "en"}, {1, "fr"}, {2, "ru"}, {4, "de"}, {6, "br"}, {7, "tr"}, {10, "jp"}};
    for (const bool selected : {false, true})
        for (const auto& l : locales) {
            SCOPED_TRACE(testing::Message() << l.name << (selected ? " selected" : " idle"));
            {
                game_test::UndrawnFrames undrawn;
                Enter();
                Locale(l.localeIndex);
                Steps(30);  // the options prompt is there
                Press(SDLK_TAB);
                Steps(40);  // the entries have come in
                if (selected) {
                    Press(SDLK_DOWN);
                    Press(SDLK_DOWN);
                    Steps(30);
                }
            }
            CInstance* entry = First(obj::o_UILanguageButton);
            ASSERT_NE(entry, nullptr);
            const int sprite = game::Get(entry, bv::sprite_index).Int();
            ASSERT_EQ(sprite, selected ? spr::spr_127 : spr::spr_126);
            Frame();
            const game_test::Picture grab = game_test::GrabPicture();
            ASSERT_FALSE(grab.rgba.empty());
            const Rgb text = selected ? Rgb{247, 226, 107} : Rgb{255, 255, 255};
            const datafile::SpriteDesc& s = Art(sprite);
            const double lowered = game::Get(entry, gv::mOffset).Real() + game::Get(entry, gv::mAnimatedOffset).Real();
            const int left = int(std::floor(X(entry))) - s.originX;
            const int top = int(std::floor(Y(entry) + lowered)) - s.originY;
            const int right = left + s.width - 1, bottom = top + s.height - 1;
            // The button's ring is its outermost pixel; the name keeps one more
            // pixel clear of it. A ring in nearly the name's colour (the
            // selected look) is not told from the name: the pixel inside it
            // still is.
            const Box inside = Ink(grab, text, 12, left + 2, top + 2, right - 2, bottom - 2);
            Box around = Ink(grab, text, 12, left - 6, top - 4, right + 6, bottom + 4);
            ASSERT_TRUE(s.border.has_value());
            const Rgb ring{double(*s.border & 0xFF), double(*s.border >> 8 & 0xFF), double(*s.border >> 16 & 0xFF)};
            if (Near(ring, text, 12))
                around.count -= Ink(grab, text, 12, left, top, right, bottom).count -
                                Ink(grab, text, 12, left + 1, top + 1, right - 1, bottom - 1).count;
            EXPECT_GT(inside.count, 40) << "the name on the button";
            EXPECT_EQ(around.count, inside.count) << "name ink on or beyond the button's edge: rows " << around.top
                                                  << " to " << around.bottom << ", columns " << around.left << " to "
                                                  << around.right << " for a button " << left << "," << top
                                                  << " to " << right << "," << bottom;
            Press(SDLK_TAB);  // closed again
        }
}

// In the play room the view is wider than the play column, and the player is
// drawn a second time one column's width away, on the other side of the
// column's middle. With the player near either wall, the frame beyond the
// walls is the same with and without the player, and the player shows
// inside the column.
TEST_F(ReadableScreensTest, NothingOfThePlayerShowsBeyondTheWalls)
{
    {
        game_test::UndrawnFrames undrawn;
        Enter(rm::game);
        Steps(120);  // the start label gone, the player drawn
    }
    CInstance* player = First(obj::o_Player);
    ASSERT_NE(player, nullptr);
    const double view = game::Call(bi::camera_get_view_width, nullptr, nullptr,
                                   {game::Call(bi::view_get_camera, nullptr, nullptr, {0})})
                            .Real();
    const double middle = view / 2;
    for (const double offset : {-80.0, 80.0}) {
        SCOPED_TRACE(offset);
        game::SetGlobal(gv::pause, 1);  // nothing moves between the two frames
        game::Set(player, bv::x, middle + offset);
        game::Set(player, bv::visible, true);
        Frame();
        const game_test::Picture with = game_test::GrabPicture();
        game::Set(player, bv::visible, false);
        Frame();
        const game_test::Picture without = game_test::GrabPicture();
        ASSERT_FALSE(with.rgba.empty());
        ASSERT_EQ(with.rgba.size(), without.rgba.size());
        int beyond = 0, within = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x) {
                const Rgb a = At(with, x, y), b = At(without, x, y);
                if (Near(a, b, 0))
                    continue;
                (std::abs(x + 0.5 - middle) > 90 ? beyond : within) += 1;
            }
        EXPECT_GT(within, 20) << "the player in the column";
        EXPECT_EQ(beyond, 0) << "pixels of the player beyond the walls";
        game::Set(player, bv::visible, true);
        game::SetGlobal(gv::pause, 0);
    }
}

}  // namespace readable_screens
}  // namespace screens_test
