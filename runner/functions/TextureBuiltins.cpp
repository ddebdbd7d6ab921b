// The texture and texture-group built-ins (newer object model only) and the
// switch of the texture log (graphics/TextureLog.h). A texture argument that is a string names a
// texture group; anything else is a texture id.
#include <cstdio>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/graphics/TextureLog.h"
#include "runner/core/BuiltinResult.h"
#include "runner/functions/ResourceBuiltins.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"

namespace texture_builtins {
namespace {

using Args = RValue*;

// Answers null both when the id has no entry and when its entry holds no texture.
GraphicsTexture* TextureOf(int32_t id)
{
    const TextureEntry* entry = Texture_GetEntry(id);
    return entry != nullptr ? entry->texture : nullptr;
}

// A texture counts as ready only when it exists and its flags carry TextureFlag_Reported.
bool IsReady(int32_t id)
{
    const GraphicsTexture* texture = TextureOf(id);
    return texture != nullptr && (texture->flags & TextureFlag_Reported) != 0;
}

// The group a string argument names; null (after the line) when none has
// that name, and for a non-string argument.
const TextureGroup* GroupArg(Args args, const char* name, bool* isGroup)
{
    *isGroup = Value_Kind(&args[0]) == VALUE_STRING;
    // For a non-string argument `*isGroup` is false, and the caller reads argument 0 as a texture
    // id.
    if (!*isGroup)
        return nullptr;
    const char* text = VXGS(args, 0);
    const TextureGroup* group = TextureGroup_Find(text);
    // A missing group is written to the console and answered as null with `*isGroup` still true,
    // so callers stop without acting on any texture.
    if (group == nullptr)
        MainConsole->Output("%s(): Texture group %s not found\n", name, text != nullptr ? text : "");
    return group;
}

void F_TextureIsReady(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The result starts at 0, so an unknown group answers "not ready".
    Builtin_SetNumber(result, 0.0);
    bool isGroup = false;
    const TextureGroup* group = GroupArg(args, "texture_is_ready", &isGroup);
    if (!isGroup) {
        Builtin_SetNumber(result, IsReady(VXGI32(args, 0)) ? 1.0 : 0.0);
        return;
    }
    if (group == nullptr)
        return;
    bool ready = true;
    // IsReady is called for every texture because it comes before `&&`. The group is ready only if
    // all its textures are, and an empty group answers 1.
    for (int32_t id : group->textures)
        ready = IsReady(id) && ready;
    Builtin_SetNumber(result, ready ? 1.0 : 0.0);
}

template <bool Flush>
void F_TextureAct(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Both forms answer -1 whatever happens.
    Builtin_SetNumber(result, -1.0);
    // `Flush` is a template constant, so each instantiation calls only one of the two graphics
    // functions; ids without a texture are skipped silently.
    auto act = [](int32_t id) {
        GraphicsTexture* texture = TextureOf(id);
        if (texture == nullptr)
            return;
        if (Flush)
            Graphics_FlushTexture(texture);
        else
            Graphics_PrefetchTexture(texture);
    };
    bool isGroup = false;
    const TextureGroup* group = GroupArg(args, Flush ? "texture_flush" : "texture_prefetch", &isGroup);
    if (!isGroup) {
        act(VXGI32(args, 0));
        return;
    }
    if (group != nullptr)
        for (int32_t id : group->textures)
            act(id);
}

enum class List { Textures, Sprites, Fonts, Tilesets };

template <List Which>
void F_GroupList(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    // The array is indexed by `int(Which)`, so its order must match the order of `List`.
    static constexpr const char* kNames[] = {"texturegroup_get_textures", "texturegroup_get_sprites",
                                             "texturegroup_get_fonts", "texturegroup_get_tilesets"};
    Builtin_SetNumber(result, -1.0);
    // Any count other than one shows a message and leaves -1 as the result.
    if (argc != 1) {
        char text[96];
        std::snprintf(text, sizeof text, "%s() - needs the name of the texture group", kNames[int(Which)]);
        Error_ShowMessage(text, false);
        return;
    }
    // An unknown group leaves `list` null, which gives an empty array rather than -1.
    const TextureGroup* group = TextureGroup_Find(VXGS(args, 0));
    const std::vector<int32_t>* list = nullptr;
    if (group != nullptr)
        list = Which == List::Textures  ? &group->textures
               : Which == List::Sprites ? &group->sprites
               : Which == List::Fonts   ? &group->fonts
                                        : &group->tilesets;
    // The old value is released before the result is turned into a fresh array that refers back to
    // `result`.
    Value_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = RefArray_Create(&result);
    const size_t n = list != nullptr ? list->size() : 0;
    // A zero-length list is still a one-row array.
    if (n == 0) {
        RValue zero;
        zero.kind = VALUE_NUMBER;
        zero.flags = 0;
        zero.val = 0;
        // Writing element 0 creates the row, and setting its length to 0 then empties it, so
        // scripts get an array with no entries.
        Value_ArraySetElement(&result, &zero, 0);
        result.pArray->rows[0].length = 0;
        return;
    }
    // Elements are written from the last index down to 0; for three ids the writes go to 2, 1 and
    // 0.
    for (size_t i = n; i-- > 0;) {
        RValue item;
        item.kind = VALUE_NUMBER;
        item.flags = 0;
        item.val = double((*list)[i]);
        Value_ArraySetElement(&result, &item, int32_t(i));
    }
}

void F_TextureDebugMessages(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // This stores the level in the global used by the texture log; the built-in answers -1.
    TextureDebugLevel = VXGI32(args, 0);
    Builtin_SetNumber(result, -1.0);
}

}  // namespace
}  // namespace texture_builtins

void Resource_RegisterTextureBuiltins()
{
    using namespace texture_builtins;
    Function_Register("texture_is_ready", F_TextureIsReady, 1);
    Function_Register("texture_prefetch", F_TextureAct<false>, 1);
    Function_Register("texture_flush", F_TextureAct<true>, 1);
    Function_Register("texturegroup_get_textures", F_GroupList<List::Textures>, 1);
    Function_Register("texturegroup_get_sprites", F_GroupList<List::Sprites>, 1);
    Function_Register("texturegroup_get_fonts", F_GroupList<List::Fonts>, 1);
    Function_Register("texturegroup_get_tilesets", F_GroupList<List::Tilesets>, 1);
    Function_Register("texture_debug_messages", F_TextureDebugMessages, 1);
}
