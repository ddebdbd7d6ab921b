// The font built-ins: scripts add fonts from files and sprites, replace,
// delete and query them, and set what fonts from files are made with.
#include "runner/functions/ResourceBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/data/Font.h"
#include "runner/data/FontTable.h"
#include "runner/data/SpriteTable.h"
#include "runner/core/BuiltinResult.h"

namespace font_builtins {
namespace {

using Args = RValue*;

// Reads argument 0 as an int32 index and returns Font_Get's pointer; each query below treats
// nullptr as a missing font and answers with a default instead of failing.
CFontKW* FontArg(Args args) { return Font_Get(VXGI32(args, 0)); }

void F_FontAdd(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Argument order: a string at 0, a number narrowed to float at 1, booleans at 2 and 3 and ints
    // at 4 and 5. The result is whatever number Font_Add returns, with no check of its own.
    Builtin_SetNumber(result, Font_Add(VXGS(args, 0), float(VXGR(args, 1)), VXGB(args, 2), VXGB(args, 3),
                                       VXGI32(args, 4), VXGI32(args, 5)));
}

// The sprite is checked first: a font from a missing sprite is not made.
template <bool Ext>
void F_FontAddSprite(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t sprite = VXGI32(args, 0);
    if (!Sprite_Exists(sprite)) {
        Error_Show("Trying to create font from non-existing sprite.", false);
        Builtin_SetNumber(result, -1.0);
        return;
    }
    // Ext is fixed at compile time, so each table row gets one form: the _ext form reads argument
    // 1 as a string, the plain form as an int. Both then read a boolean at 2 and an int at 3.
    const int32_t index = Ext ? Font_AddSpriteExt(sprite, VXGS(args, 1), VXGB(args, 2), VXGI32(args, 3))
                              : Font_AddSprite(sprite, VXGI32(args, 1), VXGB(args, 2), VXGI32(args, 3));
    Builtin_SetNumber(result, index);
}

template <bool Ext>
void F_FontReplaceSprite(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t font = VXGI32(args, 0);
    const int32_t sprite = VXGI32(args, 1);
    // A missing font is only reported and the function goes on, so the sprite check and the
    // replace call still run with that index.
    if (!Font_Exists(font))
        Error_Show("Trying to replace non-existing font.", false);
    if (!Sprite_Exists(sprite)) {
        Error_Show("Trying to replace font from non-existing sprite.", false);
        // A missing sprite gives 0 here, while font_add_sprite gives -1 for the same case.
        Builtin_SetNumber(result, 0.0);
        return;
    }
    // Like the add, Ext selects a string or an int at argument 2; the boolean's result becomes 1
    // or 0.
    const bool replaced = Ext ? Font_ReplaceSpriteExt(font, sprite, VXGS(args, 2), VXGB(args, 3), VXGI32(args, 4))
                              : Font_ReplaceSprite(font, sprite, VXGI32(args, 2), VXGB(args, 3), VXGI32(args, 4));
    Builtin_SetNumber(result, replaced ? 1.0 : 0.0);
}

void F_FontDelete(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t font = VXGI32(args, 0);
    if (!Font_Exists(font)) {
        Error_Show("Trying to delete non-existing font.", false);
        Builtin_SetNumber(result, 0.0);
        return;
    }
    // Font_Delete runs only on an index Font_Exists accepted, and its boolean becomes 1 or 0.
    Builtin_SetNumber(result, Font_Delete(font) ? 1.0 : 0.0);
}

void F_FontExists(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Font_Exists(VXGI32(args, 0)) ? 1.0 : 0.0);
}

void F_FontGetName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The index goes to Font_GetName with no existence check; this handler also answers font_name
    // in the table.
    Value_SetString(&result, Font_GetName(VXGI32(args, 0)));
}

void F_FontGetFontName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CFontKW* font = FontArg(args);
    // A missing font passes nullptr to Value_SetString, so the string result depends on how that
    // call treats null.
    Value_SetString(&result, font != nullptr ? font->GetFontName() : nullptr);
}

void F_FontGetSize(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CFontKW* font = FontArg(args);
    // Defaults for a missing font are size 0, bold and italic 0, and first and last -1.
    Builtin_SetNumber(result, font != nullptr ? double(font->GetSize()) : 0.0);
}

void F_FontGetBold(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CFontKW* font = FontArg(args);
    Builtin_SetNumber(result, font != nullptr && font->IsBold() ? 1.0 : 0.0);
}

void F_FontGetItalic(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CFontKW* font = FontArg(args);
    Builtin_SetNumber(result, font != nullptr && font->IsItalic() ? 1.0 : 0.0);
}

void F_FontGetFirst(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CFontKW* font = FontArg(args);
    Builtin_SetNumber(result, font != nullptr ? font->GetFirst() : -1.0);
}

void F_FontGetLast(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const CFontKW* font = FontArg(args);
    Builtin_SetNumber(result, font != nullptr ? font->GetLast() : -1.0);
}

// Writes the shared Font_AddAntialias flag, which font_add_get_enable_aa reads back; the result is
// left as the caller gave it.
void F_FontAddEnableAA(RValue&, CInstance*, CInstance*, int, Args args) { Font_AddAntialias = VXGB(args, 0); }

void F_FontAddGetEnableAA(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Font_AddAntialias ? 1.0 : 0.0);
}

void F_FontSetDynamicTextureSize(RValue&, CInstance*, CInstance*, int, Args args)
{
    // Stored as given with no range check; the getter returns the same global.
    Font_TexturePageSize = VXGI32(args, 0);
}

void F_FontGetDynamicTextureSize(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Font_TexturePageSize);
}

// One registration: the script-visible name, its handler and the argument count passed to
// Function_Register.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// font_name and font_get_name share one handler, and each _ext row is registered with the same
// count as its plain form.
const Row kRows[] = {
    {"font_name", F_FontGetName, 1},
    {"font_exists", F_FontExists, 1},
    {"font_get_name", F_FontGetName, 1},
    {"font_get_fontname", F_FontGetFontName, 1},
    {"font_get_size", F_FontGetSize, 1},
    {"font_get_bold", F_FontGetBold, 1},
    {"font_get_italic", F_FontGetItalic, 1},
    {"font_get_first", F_FontGetFirst, 1},
    {"font_get_last", F_FontGetLast, 1},
    {"font_add_enable_aa", F_FontAddEnableAA, 1},
    {"font_add_get_enable_aa", F_FontAddGetEnableAA, 0},
    {"font_add", F_FontAdd, 6},
    {"font_add_sprite", F_FontAddSprite<false>, 4},
    {"font_add_sprite_ext", F_FontAddSprite<true>, 4},
    {"font_replace_sprite", F_FontReplaceSprite<false>, 5},
    {"font_replace_sprite_ext", F_FontReplaceSprite<true>, 5},
    {"font_delete", F_FontDelete, 1},
    {"font_set_dynamic_texture_size", F_FontSetDynamicTextureSize, 1},
    {"font_get_dynamic_texture_size", F_FontGetDynamicTextureSize, 0},
};

}  // namespace
}  // namespace font_builtins

void Resource_RegisterFontBuiltins()
{
    // Registers every row in table order.
    for (const font_builtins::Row& row : font_builtins::kRows)
        Function_Register(row.name, row.function, row.argc);
}
