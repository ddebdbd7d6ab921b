/*
 * Asks whether to quit, as a menu container with two text-button answers. Create builds the
 * answers, pauses the game and ducks the music, and Destroy lifts the pause, so the pause lasts
 * exactly as long as the container. The parent container's step moves the selection, and Step_2
 * then reads the confirm press to end the game or close the question. Draw dims the view, lets the
 * parent draw, then writes the localized title above the answers.
 */
#include "game/ui/QuitMenu.h"

#include <cstdint>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/Text.h"
#include "game/player/InputQueries.h"
#include "game/screens/GamePause.h"
#include "game/ui/MenuChrome.h"
#include "game/screens/UIElements.h"

GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed_color)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(game_end)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(image_alpha)
GAME_BUILTIN_VARIABLE(x)
GAME_BUILTIN_VARIABLE(y)

namespace {

// Far below the other depths used here, so the question draws in front of the screen it covers.
constexpr double kQuitDepth = -100000;
constexpr double kAnswerSpacing = 35;
constexpr double kQuitRevealDelay = 0.01;
constexpr double kTitleAbove = 42;
constexpr double kTitleWidth = 1000;
constexpr int kAlignLeft = 0;
constexpr int kAlignMiddle = 1;

enum QuitAnswer { kYes, kNo };

// Adds one answer row at height y through the shared menu entry helper and gives it its caption;
// the returned instance is kept in mButton.
int32_t AddAnswer(CInstance* self, CInstance* other, double y, const char* caption)
{
    const int32_t button = menu::AddEntry(self, other, obj::o_UITextButton, y);
    game::SetOf(button, gv::mText, caption);
    return button;
}

}  // namespace

void kwl_Object_o_UIQuitContainer_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Set(self, bv::depth, kQuitDepth);
    const double top = menu::FirstEntryY(self, other);
    game::Set(self, gv::mButton, -4);
    // Indexed by QuitAnswer, so kYes (0) is the first row at top and kNo (1) sits 35 pixels below
    // it.
    game::Set(self, gv::mButton, AddAnswer(self, other, top, "YES"), kYes);
    game::Set(self, gv::mButton, AddAnswer(self, other, top + kAnswerSpacing, "NO"), kNo);
    // Hands the container's id and a 0.01 delay to start_ui.
    game::Run(kwl_Script_start_ui, self, other, {game::Get(self, bv::id), kQuitRevealDelay});
    game::Run(kwl_Script_game_pause, self, other, {1});
    menu::DuckMusic(self, other);
}

void kwl_Object_o_UIQuitContainer_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
    game::Run(kwl_Script_game_pause, self, other, {0});
}

void kwl_Object_o_UIQuitContainer_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}

// The answer is taken after every step of the frame has moved the
// selection.
void kwl_Object_o_UIQuitContainer_Step_2(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    if (!game::Run(kwl_Script_is_confirm_pressed, self, other).Bool())
        return;
    // The index is the parent's mActiveIndex, which follows the QuitAnswer order of the buttons.
    const int32_t active = game::Get(self, gv::mActiveIndex).Int();
    // NO removes the container, and its Destroy event then lifts the pause.
    if (active == kNo) {
        game::Call(bi::instance_destroy, self, other);
        return;
    }
    // YES asks the runner to end the game; the pressed button is still handed to menu::Pop below.
    if (active == kYes)
        game::Call(bi::game_end, self, other);
    menu::Pop(self, other, game::Get(self, gv::mButton, active).Int());
}

void kwl_Object_o_UIQuitContainer_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    menu::DimView(self, other);
    game::Call(bi::event_inherited, self, other);
    game::Call(bi::draw_set_halign, self, other, {kAlignMiddle});
    const game::Value locale = game::Run(kwl_Script_get_locale, self, other);
    game::Run(kwl_Script_set_font, self, other, {locale, fnt::fnt_menu});
    // Letter spacing is 12 for Latin-based locales and 16 for the rest, and Russian text is drawn
    // at 0.75 size.
    const double separation = game::Run(kwl_Script_is_latin_based, self, other).Bool() ? 12 : 16;
    const double scale = std::string(locale.Text()) == "ru" ? 0.75 : 1;
    const game::Value title = game::Run(kwl_Script_get_text, self, other, {"quit"});
    const game::Value shadow = game::Call(bi::make_colour_rgb, self, other, {130, 44, 5});
    const game::Value face = game::Call(bi::make_colour_rgb, self, other, {178, 165, 81});
    const double left = game::Get(self, bv::x).Real();
    const double top = game::Get(self, bv::y).Real() - kTitleAbove;
    const game::Value alpha = game::Get(self, bv::image_alpha);
    // Three passes of the same title: the shadow colour 2 px and then 1 px down, then the face
    // colour on top. Later passes cover earlier ones, which leaves a two-pixel dark edge below the
    // letters.
    const struct {
        double drop;
        const game::Value& colour;
    } layers[] = {{2, shadow}, {1, shadow}, {0, face}};
    for (const auto& layer : layers)
        game::Call(bi::draw_text_ext_transformed_color, self, other,
                   {left, top + layer.drop, title, separation, kTitleWidth, scale, scale, 0, layer.colour,
                    layer.colour, layer.colour, layer.colour, alpha});
    // Alignment is shared draw state, and setting it back to left keeps later drawing from being
    // centred.
    game::Call(bi::draw_set_halign, self, other, {kAlignLeft});
}

void kwl_Object_o_UIQuitContainer_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
