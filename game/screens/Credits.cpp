#include "game/screens/Credits.h"

#include <cstring>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(draw_set_colour)
GAME_BUILTIN(draw_set_font)
GAME_BUILTIN(draw_set_halign)
GAME_BUILTIN(draw_text_ext_transformed)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(file_text_close)
GAME_BUILTIN(file_text_eof)
GAME_BUILTIN(file_text_open_read)
GAME_BUILTIN(file_text_readln)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN(make_colour_rgb)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr double kDepth = -12;
constexpr int kNoLines = -4;
constexpr double kScrollRate = 12;
constexpr int kGrey = 100;
constexpr int kCentre = 1;
constexpr int kRowSeparation = 20;
constexpr int kLineWidth = 180;
constexpr double kHeadingStep = 32;
constexpr double kLineStep = 16;
constexpr double kGoneAbove = 32;
constexpr double kGlyphRoom = 32;  // more than a row of the font is high
constexpr int kHallOfFame = 8;
constexpr int kSplash = 1;

// The line without its end (LF, CR LF or a lone CR).
std::string WithoutLineEnd(const char* line)
{
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

void ReadLines(CInstance* self, CInstance* other)
{
    const game::Value file = game::Call(bi::file_text_open_read, self, other, {"credits.txt"});
    if (file.Real() < 0)
        return;  // the open has logged it; the credits have no lines
    int index = 0;
    while (!game::Call(bi::file_text_eof, self, other, {file}).Bool()) {
        const game::Value line = game::Call(bi::file_text_readln, self, other, {file});
        game::Set(self, gv::mStrings, WithoutLineEnd(line.Text()).c_str(), index++);
    }
    game::Call(bi::file_text_close, self, other, {file});
}

// Whether any row of the entry drawn at `top` can reach into the view. Its
// rows run downwards from `top`, 20 pixels apart, and there are no more of
// them than characters (each row holds at least one, a break included), so
// a long file draws only the few entries near the view in each frame.
bool CanShow(double top, const game::Value& line, double viewTop, double viewBottom)
{
    const double rows = double(std::strlen(line.Text())) + 1;
    return top <= viewBottom && top + rows * kRowSeparation + kGlyphRoom >= viewTop;
}

void Leave(CInstance* self, CInstance* other)
{
    const int32_t transition =
        game::Run(kwl_Script_instance_create, self, other, {0, 0, obj::o_TransitionOut}).Int();
    const bool hallOfFame = game::GetOf(obj::o_GlobalVars, gv::toShowHallOFFameMessage).Bool();
    game::SetOf(transition, gv::mTargetRoom, hallOfFame ? kHallOfFame : kSplash);
    game::CallScript(scr::stop_music, self, other);
    game::Call(bi::instance_destroy, self, other);
}

}  // namespace

void kwl_Object_o_Credits_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, bv::depth, kDepth);
    game::Set(self, gv::mStrings, kNoLines);
    ReadLines(self, other);
}

void kwl_Object_o_Credits_Step_0(CInstance* self, CInstance*)
{
    GAME_ROUTINE();
    game::Set(self, bv::y, game::Get(self, bv::y).Real() - game::Global(gv::dt2).Real() * kScrollRate);
}

void kwl_Object_o_Credits_Draw_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::draw_set_halign, self, other, {kCentre});
    game::Call(bi::draw_set_font, self, other, {fnt::fnt_menu});
    game::Call(bi::draw_set_colour, self, other, {game::Call(bi::make_colour_rgb, self, other, {kGrey, kGrey, kGrey})});

    const game::Value lines = game::Get(self, gv::mStrings);
    const int count = game::Call(bi::array_length_1d, self, other, {lines}).Int();
    const game::Value cx = game::CallScript(scr::get_screencenter_x, self, other);
    const double y = game::Get(self, bv::y).Real();
    const double viewTop = game::CallScript(scr::get_screen_top, self, other).Real();
    const double viewBottom = game::CallScript(scr::get_screen_bottom, self, other).Real();
    double offset = 0, last = 0;
    for (int i = 0; i < count; ++i) {
        last = y + offset;
        const game::Value line = game::Get(self, gv::mStrings, i);
        if (CanShow(last, line, viewTop, viewBottom))
            game::Call(bi::draw_text_ext_transformed, self, other,
                       {cx, last, line, kRowSeparation, kLineWidth, 1, 1, 0});
        offset += i == 0 ? kHeadingStep : kLineStep;
    }
    if (count == 0 || last + kGoneAbove < game::CallScript(scr::get_gamespace_top, self, other).Real())
        Leave(self, other);
}

void kwl_Object_o_Credits_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
