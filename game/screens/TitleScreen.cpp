/*
 * Builds the title from `o_BouncingObj` pieces. Create picks the locale's sprite names and makes
 * the first word's pieces, then the second word. All pieces go into `mTitlePieces`, with the
 * second word at index `mTitleParts`, and Create starts the first bounce cycle. `do_title_bounce`
 * gives each piece a delay and a callback, and the callbacks count bounces on the piece. Step
 * watches the second word's count to show the title once, which sets `mMusicPlayed`. That flag
 * switches drawing from the grey backdrop to the version and notice lines and allows the quit
 * prompt.
 */
#include "game/screens/TitleScreen.h"

#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/bosses/SoundEffects.h"
#include "game/effects/Viewport.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ScreenShape.h"
#include "game/foundation/Text.h"
#include "game/foundation/ViewCompat.h"
#include "game/player/InputQueries.h"
#include "game/screens/UIElements.h"

GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(camera_get_active)
GAME_BUILTIN(camera_get_view_height)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(camera_get_view_x)
GAME_BUILTIN(camera_get_view_y)
GAME_BUILTIN(display_get_gui_height)
GAME_BUILTIN(draw_rectangle_color)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_transformed)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(sprite_index)

namespace {

constexpr double kPieceY = 80;
constexpr double kSecondWordY = 130;
constexpr double kRestScale = 2;
constexpr double kPieceGap = 0.05;
constexpr double kSecondWordDelay = 0.4;
constexpr double kCycleSeconds = 4;
constexpr double kFlashAlpha = 0.7;
constexpr double kFlashSeconds = 0.5;
constexpr double kPromptHeight = 0.75;
constexpr double kBackdropGrey = 20;
constexpr double kLineGrey = 160;
constexpr double kLineScale = 0.4;
constexpr double kMargin = 5;
constexpr double kNoticeLift = 15;
constexpr double kWhite = 16777215;
constexpr double kSoundPriority = 50;
constexpr int kViewWidth = 2;

// The first word's piece count and the sprite names of both words, by
// locale; the codes are tested in this order.
struct TitleWords {
    // `parts` sprites are named firstWord plus an index, so the default 7 gives "s_vantish0" to
    // "s_vantish6".
    int parts;
    const char* firstWord;
    const char* secondWord;
};

TitleWords WordsFor(const std::string& locale)
{
    // Only exact matches count; any other code gets the 7-piece default.
    if (locale == "cn")
        return {2, "s_vantish_cn", "s_quorblers_cn"};
    if (locale == "tw")
        return {2, "s_vantish_tw", "s_quorblers_tw"};
    if (locale == "jp")
        return {2, "s_vantish_jp", "s_quorblers_jp"};
    if (locale == "kr")
        return {4, "s_vantish_kr", "s_quorblers_kr"};
    return {7, "s_vantish", "s_quorblers"};
}

game::Value MakePiece(CInstance* self, CInstance* other, double y, const std::string& spriteName)
{
    // Pieces are centred on half the width that `__view_get` returns for view 0.
    const double x = game::Run(kwl_Script___view_get, self, other, {kViewWidth, 0}).Real() / 2;
    const game::Value piece = game::Run(kwl_Script_instance_create, self, other, {x, y, obj::o_BouncingObj});
    const int32_t id = piece.Int();
    game::SetOf(id, bv::sprite_index, game::Call(bi::asset_get_index, self, other, {spriteName.c_str()}));
    game::SetOf(id, gv::oW, kRestScale);
    game::SetOf(id, gv::oH, kRestScale);
    // The sounds hang on the count: it starts at 0 here whatever the
    // decoration's own Create left.
    game::SetOf(id, gv::bounceCount, 0);
    return piece;
}

game::Value SecondWord(CInstance* title)
{
    // Index `mTitleParts` is one past the last first-word piece, which is where Create stores the
    // second word.
    return game::Get(title, gv::mTitlePieces, game::Get(title, gv::mTitleParts).Int());
}

// The callbacks' shared body: only the first bounce of a piece sounds.
void CountBounce(CInstance* piece, double sound)
{
    // The count only grows, so later cycles started by `do_title_bounce` find it above 0 and stay
    // silent. A negative sound, as `bounce_callback` passes, never plays.
    if (sound >= 0 && game::Equal(game::Get(piece, gv::bounceCount), 0))
        game::Run(kwl_Script_play_audio, piece, piece, {sound, kSoundPriority, 0, 1});
    game::Set(piece, gv::bounceCount, game::Get(piece, gv::bounceCount).Real() + 1);
}

void ShowTitle(CInstance* self, CInstance* other)
{
    // Setting the flag first keeps Step from calling this again.
    game::Set(self, gv::mMusicPlayed, 1);
    game::CallScript(scr::camera_flash, self, other, {kFlashAlpha, kFlashSeconds});
    const double x = game::Run(kwl_Script_get_screencenter_x, self, other).Real();
    // The prompt sits at 0.75 of the screen height, centred horizontally.
    const double y = game::Run(kwl_Script_get_screen_bottom, self, other).Real() * kPromptHeight;
    game::Run(kwl_Script_instance_create, self, other, {x, y, obj::o_FlashingStartGameLabel});
    game::CallScript(scr::play_music, self, other, {snd::mus_28});
}

bool AsksToQuit(CInstance* self, CInstance* other)
{
    return game::Run(kwl_Script_for_pc, self, other).Bool() &&
           game::Run(kwl_Script_is_back_pressed, self, other).Bool() &&
           !game::Call(bi::instance_exists, self, other, {obj::o_UIQuitContainer}).Bool();
}

}  // namespace

void kwl_Object_o_Title_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, 1);
    game::Set(self, gv::mElapsed, 0);
    game::Set(self, gv::mMusicPlayed, 0);
    game::Set(self, gv::mTitlePieces, -4);
    const TitleWords words = WordsFor(game::Run(kwl_Script_get_locale, self, other).Text());
    game::Set(self, gv::mTitleParts, words.parts);
    // Pieces fill slots 0 to parts - 1 in sprite-name order.
    for (int i = 0; i < words.parts; ++i) {
        const game::Value piece = MakePiece(self, other, kPieceY, words.firstWord + std::to_string(i));
        game::Set(self, gv::mTitlePieces, piece, i);
        game::SetOf(piece.Int(), gv::mShine, 1);
    }
    const game::Value word = MakePiece(self, other, kSecondWordY, words.secondWord);
    // The second word gets a depth one below its own default, so it draws in front of pieces left
    // at that depth.
    game::SetOf(word.Int(), bv::depth, game::GetOf(word.Int(), bv::depth).Real() - 1);
    game::Set(self, gv::mTitlePieces, word, words.parts);
    game::SetOf(word.Int(), gv::mShine, 1);
    // The first bounce cycle starts at once, and Step repeats it every 4 s.
    game::Run(kwl_Script_do_title_bounce, self, other);
}

void kwl_Object_o_Title_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const double elapsed = game::Get(self, gv::mElapsed).Real() + game::Global(gv::dt).Real();
    game::Set(self, gv::mElapsed, elapsed);
    // The remainder is kept, so with 4.01 s elapsed the next cycle counts from 0.01.
    if (elapsed > kCycleSeconds) {
        game::Set(self, gv::mElapsed, elapsed - kCycleSeconds);
        game::Run(kwl_Script_do_title_bounce, self, other);
    }
    // The title shows on the first step after the second word's first bounce has been counted;
    // that word starts 0.4 s into each cycle.
    if (!game::Get(self, gv::mMusicPlayed).Bool() &&
        game::Greater(game::GetOf(SecondWord(self).Int(), gv::bounceCount), 0))
        ShowTitle(self, other);
    // Quitting needs the title shown, the PC build, the back input and no quit box already open,
    // so a repeated back press cannot stack boxes.
    if (game::Get(self, gv::mMusicPlayed).Bool() && AsksToQuit(self, other)) {
        game::Run(kwl_Script_instance_create, self, other,
                  {game::Run(kwl_Script_get_screencenter_x, self, other),
                   game::Run(kwl_Script_get_screencenter_y, self, other), obj::o_UIQuitContainer});
    }
}

void kwl_Object_o_Title_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (game::Get(self, gv::mMusicPlayed).Bool())
        return;
    // The backdrop covers the active camera's view in room coordinates and hides the room until
    // the title shows.
    const game::Value camera = game::Call(bi::camera_get_active, self, other);
    const double left = game::Call(bi::camera_get_view_x, self, other, {camera}).Real();
    const double top = game::Call(bi::camera_get_view_y, self, other, {camera}).Real();
    const double right = left + game::Call(bi::camera_get_view_width, self, other, {camera}).Real();
    const double bottom = top + game::Call(bi::camera_get_view_height, self, other, {camera}).Real();
    const game::Value grey =
        game::Call(bi::make_colour_rgb, self, other, {kBackdropGrey, kBackdropGrey, kBackdropGrey});
    game::Call(bi::draw_rectangle_color, self, other, {left, top, right, bottom, grey, grey, grey, grey, false});
}

void kwl_Object_o_Title_Draw_64(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Get(self, gv::mMusicPlayed).Bool())
        return;
    const double bottom = game::Run(kwl_Script_get_screen_bottom, self, other).Real();
    // Draw GUI works in GUI pixels, so room-sized offsets are scaled. With a screen bottom of 270
    // and a GUI height of 1080, the ratio is 4, the margin becomes 20 and the text scale 1.6.
    const double ratio = game::Call(bi::display_get_gui_height, self, other).Real() / bottom;
    game::Call(bi::draw_set_font, self, other, {fnt::fnt_small});
    game::Call(bi::draw_set_halign, self, other, {0});
    game::Call(bi::draw_set_colour, self, other,
               {game::Call(bi::make_colour_rgb, self, other, {kLineGrey, kLineGrey, kLineGrey})});
    const double scale = kLineScale * ratio;
    game::Call(bi::draw_text_transformed, self, other,
               {kMargin * ratio, kMargin * ratio, "v1.0.0.0", scale, scale, 0});
    // The notice sits 15 room units above the screen bottom, which is 1020 in that example.
    game::Call(bi::draw_text_transformed, self, other,
               {kMargin * ratio, (bottom - kNoticeLift) * ratio, "Made with care. Thanks for playing!", scale,
                scale, 0});
    // The drawing colour is left white for later draws.
    game::Call(bi::draw_set_colour, self, other, {kWhite});
}

void kwl_Object_o_Title_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

RValue& kwl_Script_do_title_bounce(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // This runs for every `o_Title` instance and passes `caller` on as the other instance.
    game::With(obj::o_Title, self, other, [](CInstance* title, CInstance* caller) {
        const int parts = game::Get(title, gv::mTitleParts).Int();
        for (int i = 0; i < parts; ++i)
            game::Run(kwl_Script_start_bouncing, title, caller,
                      {game::Get(title, gv::mTitlePieces, i), i * kPieceGap, scr::title_beep_callback});
        game::Run(kwl_Script_start_bouncing, title, caller,
                  {SecondWord(title), kSecondWordDelay, scr::title_boom_callback});
    });
    return game::Return(result, 0);
}

RValue& kwl_Script_bounce_callback(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    CountBounce(self, -1);
    return game::Return(result, 0);
}

RValue& kwl_Script_title_beep_callback(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    CountBounce(self, snd::snd_13);
    return game::Return(result, 0);
}

RValue& kwl_Script_title_boom_callback(CInstance* self, CInstance*, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    CountBounce(self, snd::snd_08);
    return game::Return(result, 0);
}
