/*
 * Builds the share picture in a window-sized surface. kwl_Script_capture_screen fills a Picture
 * with the window size and s, the window width over the view width. It then frees any earlier
 * picture, creates the surface and stores it in o_GameLogic before drawing. Compose draws into it,
 * in order: an opaque base, the last application-surface frame, the player's trail, a band, a
 * frame and the two title words. The target is then reset and the colour-write mask read at the
 * start is restored. Both exits switch the application surface off.
 */
#include "game/scores/SharePicture.h"

#include <algorithm>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/scores/ScoresSupport.h"
#include "runner/core/Console.h"

GAME_BUILTIN(application_surface_enable)
GAME_BUILTIN(array_get)
GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(camera_get_view_width)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_sprite_ext)
GAME_BUILTIN(draw_sprite_stretched_ext)
GAME_BUILTIN(draw_surface_stretched)
GAME_BUILTIN(draw_text_transformed)
GAME_BUILTIN(gpu_get_colorwriteenable)
GAME_BUILTIN(gpu_set_colorwriteenable)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN(point_distance)
GAME_BUILTIN(surface_create)
GAME_BUILTIN(surface_exists)
GAME_BUILTIN(surface_free)
GAME_BUILTIN(surface_reset_target)
GAME_BUILTIN(surface_set_target)
GAME_BUILTIN(window_get_height)
GAME_BUILTIN(window_get_width)
GAME_BUILTIN_VARIABLE(application_surface)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(view_camera)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kWhite = 16777215;
constexpr double kBlack = 0;
constexpr double kAlignLeft = 0;
constexpr double kAlignCentre = 1;
constexpr double kAboveBottom = 10;
constexpr double kSameSpot = 4;
constexpr double kNearPlayer = 10;
constexpr double kFirstTrailAlpha = 0.5;
constexpr double kTrailFade = 0.03;
constexpr double kBandAlpha = 0.25;
constexpr double kFrameAlpha = 0.7;
constexpr double kTitleTop = 16;
constexpr double kSecondWordGap = 0.05;
constexpr int kShadowCopies = 5;

// The picture's frame of reference: window pixels, and room pixels to
// picture pixels.
struct Picture {
    CInstance* self;
    CInstance* other;
    // s maps room pixels to picture pixels: with a 640-wide view and a 1280-wide window, s = 2, so
    // room x 100 lands at 200.
    double w, h, s;

    game::Value Call(const game::Builtin& function, std::initializer_list<game::Value> args = {}) const
    {
        return game::Call(function, self, other, args);
    }
};

// The player as it stands, then each kept sample that is neither on the
// last image drawn nor on the player, fading with each one drawn.
void DrawTrail(const Picture& p)
{
    const double playerX = game::GetOf(obj::o_Player, bv::x).Real();
    const double playerY = game::GetOf(obj::o_Player, bv::y).Real();
    // px, py is the last position drawn, which the next sample must differ from; it starts at the
    // player.
    double px = playerX, py = playerY;
    const double bottom = scores::Number(p.self, p.other, scr::get_gamespace_bottom);
    // Only a player below the game-space bottom is drawn here. py then moves to the shown spot, so
    // the first trail sample is spaced from where the player appears.
    if (game::Greater(playerY, bottom)) {
        // Fallen below the play area: shown just above its bottom.
        const double shownY = bottom - kAboveBottom;
        p.Call(bi::draw_sprite_ext, {game::GetOf(obj::o_Player, bv::sprite_index), 0, playerX * p.s, shownY * p.s,
                                     p.s * game::GetOf(obj::o_Player, bv::image_xscale).Real(), p.s, 0, kWhite, 1});
        py = shownY;
    }
    // The samples the path keeps: up to its oldest index, within its arrays.
    const double kept = p.Call(bi::array_length_1d, {game::GetOf(obj::o_PlayerPath, gv::mPlayerPosX)}).Real();
    // last is the smaller of mIndex and the array's last index: mIndex 30 with 20 kept gives 19.
    // An empty array gives −1, and nothing is drawn.
    const int last = int(std::min(game::GetOf(obj::o_PlayerPath, gv::mIndex).Real(), kept - 1));
    int drawn = 0;
    for (int i = 0; i <= last; ++i) {
        const double sx = game::GetOf(obj::o_PlayerPath, gv::mPlayerPosX, i).Real();
        const double sy = game::GetOf(obj::o_PlayerPath, gv::mPlayerPosY, i).Real();
        // A sample is skipped within 4 px of the last one drawn, or within 10 px of the player's
        // real position, even when the player was shown raised.
        if (!game::Greater(p.Call(bi::point_distance, {sx, sy, px, py}), kSameSpot) ||
            !game::Greater(p.Call(bi::point_distance, {sx, sy, playerX, playerY}), kNearPlayer))
            continue;
        // Alpha falls 0.03 per drawn sample: 0.5, 0.47, and so on, down to 0.02 at the 17th and 0
        // or less from the 18th. The x scale keeps the sample's own sign.
        p.Call(bi::draw_sprite_ext,
               {game::GetOf(obj::o_PlayerPath, gv::mPlayerSprite, i), game::GetOf(obj::o_PlayerPath, gv::mPlayerImageIndex, i),
                sx * p.s, sy * p.s, p.s * game::GetOf(obj::o_PlayerPath, gv::mPlayerScaleX, i).Real(), p.s, 0, kWhite,
                kFirstTrailAlpha - kTrailFade * drawn});
        ++drawn;
        // Only drawn samples move the reference point, so the spacing is measured against what
        // actually appears.
        px = sx;
        py = sy;
    }
}

// One title word: five shadow copies 1 to 5 pixels below, then the face.
void DrawWord(const Picture& p, const char* word, double top, double face)
{
    p.Call(bi::draw_set_colour, {p.Call(bi::make_colour_rgb, {157, 63, 8})});
    for (int i = 0; i < kShadowCopies; ++i)
        p.Call(bi::draw_text_transformed, {p.w / 2, top + 1 + i, word, p.s, p.s, 0});
    p.Call(bi::draw_set_colour, {face});
    p.Call(bi::draw_text_transformed, {p.w / 2, top, word, p.s, p.s, 0});
}

void Compose(const Picture& p)
{
    // An opaque base: only alpha is written, then only colour, so that the
    // picture stays opaque whatever is drawn on it.
    p.Call(bi::gpu_set_colorwriteenable, {false, false, false, true});
    p.Call(bi::draw_sprite_stretched_ext, {spr::spr_194, 0, 0, 0, p.w, p.h, kBlack, 1});
    // From here on, alpha is never written, so whatever is drawn after the base leaves its alpha
    // unchanged.
    p.Call(bi::gpu_set_colorwriteenable, {true, true, true, false});
    const game::Value frame = game::Get(p.self, bv::application_surface);
    if (p.Call(bi::surface_exists, {frame}).Bool())
        p.Call(bi::draw_surface_stretched, {frame, 0, 0, p.w, p.h});
    if (game::Exists(p.self, p.other, obj::o_PlayerPath) && game::Exists(p.self, p.other, obj::o_Player))
        DrawTrail(p);
    p.Call(bi::draw_sprite_ext, {spr::spr_197, 0, 0, 0, p.w, p.s, 0, kBlack, kBandAlpha});
    p.Call(bi::draw_sprite_stretched_ext, {spr::spr_196, 0, 0, 0, p.w, p.h, kWhite, kFrameAlpha});
    p.Call(bi::draw_set_font, {fnt::fnt_menu});
    p.Call(bi::draw_set_halign, {kAlignCentre});
    DrawWord(p, "VANTISH", kTitleTop, p.Call(bi::make_colour_rgb, {247, 226, 107}).Real());
    // The second word sits 5% of the picture height below the first: with h 720 that is 36 px, at
    // 52.
    DrawWord(p, "QUORBLERS", kTitleTop + kSecondWordGap * p.h, p.Call(bi::make_colour_rgb, {243, 152, 40}).Real());
    // Left alignment is restored for whatever draws next.
    p.Call(bi::draw_set_halign, {kAlignLeft});
}

// The picture a previous capture left is freed before the new one takes
// its place.
void FreeOldPicture(const Picture& p)
{
    const game::Value old = game::GetOf(obj::o_GameLogic, gv::mScreenShotSurface);
    // The old surface is freed only when it is defined, not kNoone and still exists.
    if (!old.IsUndefined() && !game::Equal(old, scores::kNoone) && p.Call(bi::surface_exists, {old}).Bool())
        p.Call(bi::surface_free, {old});
}

}  // namespace

RValue& kwl_Script_capture_screen(CInstance* self, CInstance* other, RValue& result, int, RValue**)
{
    GAME_ROUTINE();
    // The result is set to 0 before either exit, so both return 0.
    game::Return(result, 0);
    Picture p{self, other, 0, 0, 0};
    p.w = p.Call(bi::window_get_width).Real();
    p.h = p.Call(bi::window_get_height).Real();
    const double viewWidth = p.Call(bi::camera_get_view_width, {game::Get(self, bv::view_camera, 0)}).Real();
    // o_GameLogic must exist because the picture is read from it and stored in it. The window must
    // be at least 1×1, and the view width above 0 because s divides by it.
    if (!game::Exists(self, other, obj::o_GameLogic) || !(p.w >= 1 && p.h >= 1 && viewWidth > 0)) {
        MainConsole->Output("No share picture: %s\n", viewWidth > 0 && p.w >= 1 && p.h >= 1
                                                          ? "no run controller keeps it"
                                                          : "the window or the view has no size");
        p.Call(bi::application_surface_enable, {false});
        return result;
    }
    p.s = p.w / viewWidth;
    // The four-entry mask is read before Compose changes it and is restored entry by entry
    // afterwards.
    const game::Value writes = p.Call(bi::gpu_get_colorwriteenable);
    FreeOldPicture(p);
    const game::Value surface = p.Call(bi::surface_create, {p.w, p.h});
    // The new surface is stored before drawing, as soon as it exists.
    game::SetOf(obj::o_GameLogic, gv::mScreenShotSurface, surface);
    p.Call(bi::surface_set_target, {surface});
    Compose(p);
    p.Call(bi::surface_reset_target);
    p.Call(bi::gpu_set_colorwriteenable, {p.Call(bi::array_get, {writes, 0}), p.Call(bi::array_get, {writes, 1}),
                                          p.Call(bi::array_get, {writes, 2}), p.Call(bi::array_get, {writes, 3})});
    p.Call(bi::application_surface_enable, {false});
    return result;
}
