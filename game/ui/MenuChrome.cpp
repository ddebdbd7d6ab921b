/*
 * Helpers the modal menu containers call. They add entries through the UI element script at a
 * depth in front of the container, lay a 75 % black layer over the screen and duck loud music.
 * They also play the confirm click and give the chosen entry a scale pop.
 */
#include "game/ui/MenuChrome.h"

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/effects/Viewport.h"
#include "game/foundation/ScreenShape.h"
#include "game/tween/TweenScripts.h"
#include "game/screens/UIElements.h"

GAME_BUILTIN(draw_rectangle_color)
GAME_BUILTIN(draw_set_alpha)
GAME_BUILTIN(instance_exists)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_xscale)
GAME_BUILTIN_VARIABLE(image_yscale)

namespace {

constexpr double kHandheldFirstY = 24;
// One step in front of the options container's depth of -100000, so entries draw over it.
constexpr double kEntryDepth = -100001;
constexpr double kDimAlpha = 0.75;
constexpr double kBlack = 0;
constexpr double kDuckAbove = 0.5;
constexpr double kDuckedPitch = 0.5;
constexpr double kDuckedVolume = 0.3;
constexpr double kClickPriority = 50;
constexpr double kPopScale = 1.2;
constexpr double kPopSeconds = 0.35;
// kPopOnce and kPopInSeconds fill the tween's play-mode and duration-unit arguments.
constexpr int kPopOnce = 0;
constexpr int kPopInSeconds = 1;

}  // namespace

namespace menu {

bool Preprocessing(CInstance* self, CInstance* other)
{
    return game::Call(bi::instance_exists, self, other, {obj::o_GfxPreprocessing}).Bool();
}

double FirstEntryY(CInstance* self, CInstance* other)
{
    return game::Run(kwl_Script_for_pc, self, other).Bool() ? 0 : kHandheldFirstY;
}

int32_t AddEntry(CInstance* self, CInstance* other, int object, double y)
{
    const int32_t element =
        game::Run(kwl_Script_add_ui_element, self, other, {game::Get(self, bv::id), object, 0, y}).Int();
    game::SetOf(element, bv::depth, kEntryDepth);
    return element;
}

void DimView(CInstance* self, CInstance* other)
{
    // Alpha goes back to 1 afterwards, so later draws in the same event are not dimmed too.
    game::Call(bi::draw_set_alpha, self, other, {kDimAlpha});
    const double left = game::Run(kwl_Script_get_screen_left, self, other).Real();
    const double top = game::Run(kwl_Script_get_screen_top, self, other).Real();
    const double right = game::Run(kwl_Script_get_screen_right, self, other).Real();
    const double bottom = game::Run(kwl_Script_get_screen_bottom, self, other).Real();
    game::Call(bi::draw_rectangle_color, self, other,
               {left, top, right, bottom, kBlack, kBlack, kBlack, kBlack, false});
    game::Call(bi::draw_set_alpha, self, other, {1});
}

void DuckMusic(CInstance* self, CInstance* other)
{
    if (!game::Call(bi::instance_exists, self, other, {obj::o_MusicMan}).Bool())
        return;
    // Only music above 0.5 gain is ducked. The ducked gain of 0.3 fails this test, so a second
    // call changes nothing.
    if (!game::Greater(game::GetOf(obj::o_MusicMan, gv::mVolume), kDuckAbove))
        return;
    game::SetOf(obj::o_MusicMan, gv::mPitch, kDuckedPitch);
    game::SetOf(obj::o_MusicMan, gv::mVolume, kDuckedVolume);
}

void Click(CInstance* self, CInstance* other)
{
    // Priority 50, no loop, pitch 1.
    game::CallScript(scr::play_audio, self, other, {snd::snd_37, kClickPriority, false, 1});
}

void Pop(CInstance* self, CInstance* other, int32_t element)
{
    // The scale jumps to 1.2 first; then both axes tween back to 1 over 0.35 s with an
    // overshooting ease-out.
    game::SetOf(element, bv::image_yscale, kPopScale);
    game::SetOf(element, bv::image_xscale, kPopScale);
    for (const int setter : {scr::image_yscale__, scr::image_xscale__})
        game::Run(kwl_Script_TweenFire, self, other,
                  {element, setter, scr::EaseOutBack, kPopOnce, kPopInSeconds, 0, kPopSeconds, kPopScale, 1});
}

}  // namespace menu
