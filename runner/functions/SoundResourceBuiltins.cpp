// The legacy sound built-ins of the resource group: the older interface to
// sounds by index. While the game uses the audio engine only the queries
// answer (existence and names through the engine); the rest do nothing.
#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/sound/AudioEngine.h"
#include "runner/sound/SoundResources.h"

namespace sound_resource_builtins {
namespace {

using Args = RValue*;

// sound_exists answers 1 or 0. While the audio engine is in use the engine checks the index;
// otherwise the legacy sound table does. The same index can therefore answer differently depending
// on which one is active.
void F_SoundExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    const bool exists = Audio_UseNewAudio() ? Audio_Exists(index) : Sound_Exists(index);
    Builtin_SetNumber(result, exists ? 1.0 : 0.0);
}

// Registered as both sound_name and sound_get_name. When either lookup gives a null name, the
// result is the text "<undefined>", not an empty string.
void F_SoundGetName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    const char* name = Audio_UseNewAudio() ? Audio_GetName(index) : Sound_GetName(index);
    Value_SetString(&result, name != nullptr ? name : "<undefined>");
}

// Reads the legacy table even while the audio engine is in use. A missing sound answers -1.
void F_SoundGetKind(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CSound* sound = Sound_Get(VXGI32(args, 0));
    Builtin_SetNumber(result, sound != nullptr ? double(sound->kind) : -1.0);
}

void F_SoundGetPreload(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CSound* sound = Sound_Get(VXGI32(args, 0));
    // A missing sound and one that is not preloaded both answer 0.
    Builtin_SetNumber(result, sound != nullptr && sound->preload ? 1.0 : 0.0);
}

void F_SoundDiscard(RValue&, CInstance*, CInstance*, int, Args args)
{
    // Under the audio engine these calls do nothing and leave the result as it was. This holds for
    // the discard, restore, add, replace and delete built-ins alike.
    if (Audio_UseNewAudio())
        return;
    if (CSound* sound = Sound_Get(VXGI32(args, 0)))
        sound->Discard();
}

void F_SoundRestore(RValue&, CInstance*, CInstance*, int, Args args)
{
    if (Audio_UseNewAudio())
        return;
    if (CSound* sound = Sound_Get(VXGI32(args, 0)))
        sound->LoadToHardware();
}

void F_SoundAdd(RValue& result, CInstance*, CInstance*, int, Args args)
{
    if (Audio_UseNewAudio())
        return;
    // The string, integer and flag in arguments 0 to 2 go to Sound_Add unchanged, and its answer
    // becomes the number result.
    Builtin_SetNumber(result, double(Sound_Add(VXGS(args, 0), VXGI32(args, 1), VXGB(args, 2))));
}

void F_SoundReplace(RValue& result, CInstance*, CInstance*, int, Args args)
{
    if (Audio_UseNewAudio())
        return;
    const int32_t index = VXGI32(args, 0);
    // The existence test short-circuits, so Sound_Replace is never called for a missing index, and
    // the result is then 0.
    const bool replaced =
        Sound_Get(index) != nullptr && Sound_Replace(index, VXGS(args, 1), VXGI32(args, 2), VXGB(args, 3));
    Builtin_SetNumber(result, replaced ? 1.0 : 0.0);
}

void F_SoundDelete(RValue& result, CInstance*, CInstance*, int, Args args)
{
    if (Audio_UseNewAudio())
        return;
    const int32_t index = VXGI32(args, 0);
    // Deleting a missing sound shows a non-fatal error and answers 0 instead of calling
    // Sound_Delete.
    if (Sound_Get(index) == nullptr) {
        Error_Show("Trying to delete non-existing sound.", false);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    Builtin_SetNumber(result, Sound_Delete(index) ? 1.0 : 0.0);
}

}  // namespace
}  // namespace sound_resource_builtins

void Resource_RegisterSoundBuiltins()
{
    using namespace sound_resource_builtins;
    // Each row gives a name, its function and the count of values it takes. audio_delete shares
    // F_SoundDelete, so under the audio engine it does nothing here.
    const struct {
        const char* name;
        BuiltinFunctionPtr function;
        int32_t argc;
    } rows[] = {
        {"sound_name", F_SoundGetName, 1},       {"sound_exists", F_SoundExists, 1},
        {"sound_get_name", F_SoundGetName, 1},   {"sound_get_kind", F_SoundGetKind, 1},
        {"sound_get_preload", F_SoundGetPreload, 1}, {"sound_discard", F_SoundDiscard, 1},
        {"sound_restore", F_SoundRestore, 1},    {"sound_add", F_SoundAdd, 3},
        {"sound_replace", F_SoundReplace, 4},    {"sound_delete", F_SoundDelete, 1},
        {"audio_delete", F_SoundDelete, 1},
    };
    for (const auto& row : rows)
        Function_Register(row.name, row.function, row.argc);
}
