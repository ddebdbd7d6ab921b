/*
 * Replaces a sprite, sound or background from a file named in the second argument, handing the
 * resource's current settings back to its Replace call so that only the image or audio changes.
 * All three share ReplacementFile, which checks the resource and then the file and shows one
 * non-fatal report when either check fails. The other actions set the cursor, open a web page and
 * run the video call. Each handler reads its arguments by position and is listed in kRows with its
 * argument count, and the register call passes that table on in order.
 */
#include "runner/functions/ActionResourceBuiltins.h"

#include <iterator>

#include "runner/core/Arguments.h"
#include "runner/core/Error.h"
#include "runner/data/Background.h"
#include "runner/data/Sprite.h"
#include "runner/data/SpriteTable.h"
#include "runner/functions/ActionGroup.h"
#include "runner/functions/SplashBuiltins.h"
#include "runner/functions/UrlBuiltins.h"
#include "runner/net/BackgroundAdd.h"
#include "runner/net/SpriteAdd.h"
#include "runner/run/GameWindow.h"
#include "runner/run/InputState.h"
#include "runner/core/MainState.h"
#include "runner/sound/SoundResources.h"
#include "runner/support/FileSystem.h"

namespace action_resource {
namespace {

using Args = RValue*;

// The values F_SetCursor gives Window_SetCursor: 0 when its second argument is at least 1, else
// -1.
constexpr int32_t kSystemCursor = 0;
constexpr int32_t kNoCursor = -1;

// The file a replacement reads: it must exist on disk as named; null after
// the report.
const char* ReplacementFile(bool resourceExists, Args a)
{
    const char* file = VXGS(a, 1);
    // The resource is checked first, so a missing resource with a missing file shows only the
    // resource message.
    if (!resourceExists) {
        Error_Show("Trying to replace non-existing resource.", false);
        return nullptr;
    }
    // A null name counts as a file that does not exist.
    if (file == nullptr || !File_Exists(file)) {
        Error_Show("File does not exist.", false);
        return nullptr;
    }
    return file;
}

void F_ReplaceSprite(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t index = VXGI32(a, 0);
    const int32_t frames = VXGI32(a, 2);
    const CSprite* sprite = Sprite_Get(index);
    const char* file = ReplacementFile(sprite != nullptr, a);
    // A non-null file means the resource was found, so its fields can be read below.
    if (file == nullptr)
        return;
    // Only the frame count (third argument) is new; precision, transparency, smoothing, preload
    // and origin are copied from the sprite being replaced.
    Sprite_Replace(index, file, frames, sprite->precise, sprite->transparent, sprite->smooth, sprite->preload,
                   sprite->xOrigin, sprite->yOrigin);
}

void F_ReplaceSound(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t index = VXGI32(a, 0);
    const CSound* sound = Sound_Get(index);
    const char* file = ReplacementFile(sound != nullptr, a);
    if (file == nullptr)
        return;
    Sound_Replace(index, file, sound->kind, sound->preload);
}

void F_ReplaceBackground(RValue&, CInstance*, CInstance*, int, Args a)
{
    const int32_t index = VXGI32(a, 0);
    const CBackground* background = Background_Get(index);
    const char* file = ReplacementFile(background != nullptr, a);
    if (file == nullptr)
        return;
    Background_Replace(index, file, background->GetTransparent(), background->GetSmooth(),
                               background->GetPreload());
}

void F_SetCursor(RValue&, CInstance*, CInstance*, int, Args a)
{
    Run_CursorSprite = VXGI32(a, 0);
    // For example, 1.0 or 2.0 selects 0 and 0.5 selects -1; the sprite index is stored either way.
    Window_SetCursor(VXGR(a, 1) >= 1.0 ? kSystemCursor : kNoCursor);
}

void F_Webpage(RValue&, CInstance*, CInstance*, int, Args a)
{
    const char* address = VXGS(a, 0);
    // A null or empty address is reported without calling OpenURL, and so is any non-zero OpenURL
    // answer.
    if (address == nullptr || address[0] == '\0' || OpenURL(address) != 0)
        Error_Show("Failed to open the webpage.", false);
}

void F_ShowVideo(RValue&, CInstance*, CInstance*, int, Args a)
{
    const char* file = VXGS(a, 0);
    const bool fullScreen = VXGB(a, 1), loop = VXGB(a, 2);
    Splash_SetScreen(fullScreen);
    // A null name is passed as an empty string. IO_Clear then runs on every call, after the video
    // call.
    Video_Show(file != nullptr ? file : "", loop);
    IO_Clear();
}

// Each row holds the action name, its handler and its argument count.
const ActionRow kRows[] = {
    {"action_replace_sprite", F_ReplaceSprite, 3},
    {"action_replace_sound", F_ReplaceSound, 2},
    {"action_replace_background", F_ReplaceBackground, 2},
    {"action_set_cursor", F_SetCursor, 2},
    {"action_webpage", F_Webpage, 1},
    {"action_show_video", F_ShowVideo, 3},
};

}  // namespace
}  // namespace action_resource

void ActionResourceBuiltins_Register()
{
    using namespace action_resource;
    Action_RegisterRows(kRows, int32_t(std::size(kRows)));
}
