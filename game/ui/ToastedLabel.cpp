/*
 * Builds the game-over title from seven separate letter instances and moves them as one. Create
 * spawns and bounces each letter and tweens the label's own y, Step copies that y onto every
 * letter each frame, and Destroy removes the letters with the label. mTitlePieces holds the letter
 * ids in order and is the only link between the label and its letters.
 */
#include "game/ui/ToastedLabel.h"

#include <cstdint>
#include <string>

#include "game/GameApi.h"
#include "game/GameAssets.h"
#include "game/GameVariables.h"
#include "game/foundation/InstanceCompat.h"
#include "game/foundation/ViewCompat.h"
#include "game/tween/TweenScripts.h"
#include "game/ui/HudText.h"
#include "game/screens/UIElements.h"

GAME_BUILTIN(array_length_1d)
GAME_BUILTIN(asset_get_index)
GAME_BUILTIN(event_inherited)
GAME_BUILTIN(instance_destroy)
GAME_BUILTIN_VARIABLE(depth)
GAME_BUILTIN_VARIABLE(id)
GAME_BUILTIN_VARIABLE(sprite_index)
GAME_BUILTIN_VARIABLE(y)

namespace {

constexpr int kNoInstance = -4;
constexpr int kLetters = 7;
constexpr double kStartY = 135;
constexpr double kRestY = 85;
constexpr double kLetterSize = 3;
constexpr double kFirstBounce = 1;
constexpr double kBounceStagger = 0.04;
constexpr double kRiseDelay = 1.3;
constexpr double kRiseSeconds = 1;
constexpr int kViewWidth = 2;

int32_t PieceCount(CInstance* self, CInstance* other)
{
    return game::Call(bi::array_length_1d, self, other, {game::Get(self, gv::mTitlePieces)}).Int();
}

}  // namespace

void kwl_Object_o_ToastedLabel_Create_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Set(self, gv::mTitlePieces, kNoInstance);
    game::Set(self, bv::y, kStartY);
    // Half the width of view 0, so every letter starts at the same horizontal centre.
    const double centre = game::Run(kwl_Script___view_get, self, other, {kViewWidth, 0}).Real() / 2;
    // Looked up once, before the loop, so all letters share one depth decision.
    const bool colourPass = game::Exists(self, other, obj::o_GfxPostprocessing);
    for (int i = 0; i < kLetters; ++i) {
        const int32_t piece =
            game::Run(kwl_Script_instance_create, self, other, {centre, kStartY, obj::o_BouncingObjGui}).Int();
        game::SetOf(piece, gv::oH, kLetterSize);
        game::SetOf(piece, gv::oW, kLetterSize);
        // Letter i uses the sprite named s_Toasted0 to s_Toasted6, found by name at run time.
        const std::string name = "s_Toasted" + std::to_string(i);
        game::SetOf(piece, bv::sprite_index, game::Call(bi::asset_get_index, self, other, {name.c_str()}));
        // In front of the colour pass; without one the letter keeps its own depth.
        if (colourPass)
            game::SetOf(piece, bv::depth, game::GetOf(obj::o_GfxPostprocessing, bv::depth).Real() - 1);
        game::Set(self, gv::mTitlePieces, piece, i);
        // Bounce delays run 1.00, 1.04 and so on, up to 1.24 for the seventh letter.
        game::Run(kwl_Script_start_bouncing, self, other, {piece, kFirstBounce + kBounceStagger * i});
    }
    // Eases the label's y from 135 to 85 over 1 s after a 1.3 s delay, which is later than the
    // last bounce delay of 1.24.
    game::Run(kwl_Script_TweenFire, self, other,
              {game::Get(self, bv::id), scr::y__, scr::EaseOutQuad, 0, 1, kRiseDelay, kRiseSeconds, kStartY, kRestY});
}

void kwl_Object_o_ToastedLabel_Destroy_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int32_t count = PieceCount(self, other);
    for (int32_t i = 0; i < count; ++i)
        game::With(game::Get(self, gv::mTitlePieces, i).Int(), self, other,
                   [](CInstance* piece, CInstance*) { game::Call(bi::instance_destroy, piece, piece); });
}

void kwl_Object_o_ToastedLabel_Step_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    const int32_t count = PieceCount(self, other);
    const game::Value height = game::Get(self, bv::y);
    // Each letter's y is overwritten every step, so during the tween the letters follow the
    // label's height; their x is left alone.
    for (int32_t i = 0; i < count; ++i)
        game::With(game::Get(self, gv::mTitlePieces, i).Int(), self, other,
                   [&height](CInstance* piece, CInstance*) { game::Set(piece, bv::y, height); });
}

void kwl_Object_o_ToastedLabel_PreCreate_0(CInstance* self, CInstance* other)
{
    GAME_ROUTINE();
    game::Call(bi::event_inherited, self, other);
}
