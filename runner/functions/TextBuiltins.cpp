// The text built-ins: the text state, every form of `draw_text` and the
// string measures. Each turns its arguments into a text and numbers and
// calls text drawing; the draw forms take any value and draw its text as
// `string` writes it.
#include "runner/functions/TextBuiltins.h"

#include <memory>

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/MemoryManager.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/core/Utf8.h"
#include "runner/data/Text.h"

namespace text_builtins {
namespace {

using Args = RValue*;

// The value's text, freed when the call is over.
struct ValueText {
    // The object owns the text Value_ToNewText returns and gives it to MemoryManager_Free on
    // destruction, so every return path of a draw built-in releases it.
    explicit ValueText(const RValue* value) : text(Value_ToNewText(value)) {}
    ~ValueText() { MemoryManager_Free(text); }
    // Copying is deleted so two objects can never free the same text.
    ValueText(const ValueText&) = delete;
    ValueText& operator=(const ValueText&) = delete;
    char* text;
};

// The argument is read as a signed 32-bit integer and its bits are kept as unsigned; for example
// -1 becomes 0xFFFFFFFF.
uint32_t Colour(Args args, int index) { return uint32_t(VXGI32(args, index)); }

// The setters leave the result as the caller passed it; each getter answers the current state as a
// number.
void F_DrawSetFont(RValue&, CInstance*, CInstance*, int, Args args) { Text_SetFont(VXGI32(args, 0)); }
void F_DrawGetFont(RValue& result, CInstance*, CInstance*, int, Args) { Builtin_SetNumber(result, Text_GetFont()); }
void F_DrawSetHAlign(RValue&, CInstance*, CInstance*, int, Args args) { Text_SetHAlign(VXGI32(args, 0)); }
void F_DrawGetHAlign(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Text_GetHAlign());
}
void F_DrawSetVAlign(RValue&, CInstance*, CInstance*, int, Args args) { Text_SetVAlign(VXGI32(args, 0)); }
void F_DrawGetVAlign(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Text_GetVAlign());
}

// Separation and width follow the text when `Ext`; otherwise -1 and -1.
template <bool Ext>
void F_DrawText(RValue&, CInstance*, CInstance*, int, Args args)
{
    // The text is built before the draw call and lives until the function returns, so `text.text`
    // stays valid for the whole call.
    const ValueText text(&args[2]);
    // The plain form passes -1 for both separation and width; the `_ext` form reads them from
    // arguments 3 and 4.
    Text_Draw(VXGF(args, 0), VXGF(args, 1), text.text, Ext ? VXGI32(args, 3) : -1, Ext ? VXGI32(args, 4) : -1);
}

template <bool Ext>
void F_DrawTextColour(RValue&, CInstance*, CInstance*, int, Args args)
{
    const ValueText text(&args[2]);
    // `c` is the index of the first colour: 3 after x, y and the text, or 5 when separation and
    // width come first. The four colours take c..c+3 and the last number c+4, so
    // draw_text_ext_colour reads colours 5..8 and 9, matching its count of 10.
    const int c = Ext ? 5 : 3;
    Text_DrawColour(VXGF(args, 0), VXGF(args, 1), text.text, Ext ? VXGI32(args, 3) : -1, Ext ? VXGI32(args, 4) : -1,
                    Colour(args, c), Colour(args, c + 1), Colour(args, c + 2), Colour(args, c + 3),
                    VXGF(args, c + 4));
}

template <bool Ext>
void F_DrawTextTransformed(RValue&, CInstance*, CInstance*, int, Args args)
{
    const ValueText text(&args[2]);
    // `s` is where the three trailing numbers start, so draw_text_ext_transformed reads arguments
    // 5, 6 and 7, matching its count of 8.
    const int s = Ext ? 5 : 3;
    Text_DrawTransformed(VXGF(args, 0), VXGF(args, 1), text.text, Ext ? VXGI32(args, 3) : -1,
                         Ext ? VXGI32(args, 4) : -1, VXGF(args, s), VXGF(args, s + 1), VXGF(args, s + 2));
}

template <bool Ext>
void F_DrawTextTransformedColour(RValue&, CInstance*, CInstance*, int, Args args)
{
    const ValueText text(&args[2]);
    // Three numbers at s..s+2, four colours at s+3..s+6 and one number at s+7; with `Ext` the last
    // index is 12, matching the count of 13.
    const int s = Ext ? 5 : 3;
    Text_DrawTransformedColour(VXGF(args, 0), VXGF(args, 1), text.text, Ext ? VXGI32(args, 3) : -1,
                               Ext ? VXGI32(args, 4) : -1, VXGF(args, s), VXGF(args, s + 1), VXGF(args, s + 2),
                               Colour(args, s + 3), Colour(args, s + 4), Colour(args, s + 5), Colour(args, s + 6),
                               VXGF(args, s + 7));
}

// The measured text is the string getter's; separation and width follow it
// when `Ext`.
template <int32_t (*Measure)(const char*, int32_t, int32_t), bool Ext>
void F_StringMeasure(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The string getter may answer null, and the measure then gets an empty text instead.
    const char* text = VXGS(args, 0);
    const int32_t separation = Ext ? VXGI32(args, 1) : -1;
    const int32_t width = Ext ? VXGI32(args, 2) : -1;
    Builtin_SetNumber(result, Measure(text != nullptr ? text : "", separation, width));
}

// One registration entry: the script name, its handler and the argument count handed to
// Function_Register.
struct Row {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// Kept apart from the draw rows so that the caller of Text_RegisterStateBuiltins decides where
// they fall among the other registrations.
const Row kStateRows[] = {
    {"draw_set_font", F_DrawSetFont, 1},     {"draw_get_font", F_DrawGetFont, 0},
    {"draw_set_halign", F_DrawSetHAlign, 1}, {"draw_get_halign", F_DrawGetHAlign, 0},
    {"draw_set_valign", F_DrawSetVAlign, 1}, {"draw_get_valign", F_DrawGetVAlign, 0},
};

// Both spellings, colour and color, map to the same instantiation, and each `_ext` count is two
// more than its plain form's, for separation and width.
const Row kTextRows[] = {
    {"draw_text", F_DrawText<false>, 3},
    {"draw_text_ext", F_DrawText<true>, 5},
    {"draw_text_colour", F_DrawTextColour<false>, 8},
    {"draw_text_color", F_DrawTextColour<false>, 8},
    {"draw_text_ext_colour", F_DrawTextColour<true>, 10},
    {"draw_text_ext_color", F_DrawTextColour<true>, 10},
    {"draw_text_transformed", F_DrawTextTransformed<false>, 6},
    {"draw_text_ext_transformed", F_DrawTextTransformed<true>, 8},
    {"draw_text_transformed_colour", F_DrawTextTransformedColour<false>, 11},
    {"draw_text_transformed_color", F_DrawTextTransformedColour<false>, 11},
    {"draw_text_ext_transformed_colour", F_DrawTextTransformedColour<true>, 13},
    {"draw_text_ext_transformed_color", F_DrawTextTransformedColour<true>, 13},
    {"string_width", F_StringMeasure<Text_GetWidth, false>, 1},
    {"string_width_ext", F_StringMeasure<Text_GetWidth, true>, 3},
    {"string_height", F_StringMeasure<Text_GetHeight, false>, 1},
    {"string_height_ext", F_StringMeasure<Text_GetHeight, true>, 3},
};

}  // namespace
}  // namespace text_builtins

void Text_RegisterStateBuiltins()
{
    // The functions are registered in array order.
    for (const text_builtins::Row& row : text_builtins::kStateRows)
        Function_Register(row.name, row.function, row.argc);
}

void Text_RegisterBuiltins()
{
    for (const text_builtins::Row& row : text_builtins::kTextRows)
        Function_Register(row.name, row.function, row.argc);
}
