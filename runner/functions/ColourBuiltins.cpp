/*
 * Converts script colour arguments to and from plain integer colours and registers each built-in
 * under all of its spellings. Channel getters shift the colour word and mask one byte. The hue,
 * saturation and value getters convert the whole colour with Colour_RGBToHSV and read one field of
 * the result. The makers and the blend pass their arguments to the colour helpers. Registration
 * walks a table whose rows carry up to four names for one function.
 */
#include "runner/functions/ColourBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/Colour.h"

int32_t Colour_MakeRGB(int32_t red, int32_t green, int32_t blue)
{
    // Red 255, green 128, blue 0 give (0*256 + 128)*256 + 255 = 33023.
    const uint32_t word = (static_cast<uint32_t>(blue) * 256u + static_cast<uint32_t>(green)) * 256u
                        + static_cast<uint32_t>(red);
    return static_cast<int32_t>(word);
}

uint32_t Colour_MakeRGBBytes(int32_t red, int32_t green, int32_t blue)
{
    return Colour_FromBytes(red, green, blue);
}

namespace {

using Args = RValue*;

template <int Shift>
void F_ColourChannel(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // Shift picks the byte: 33023 shifted by 8 and masked gives 128, the green.
    Builtin_SetNumber(result, static_cast<double>((VXGU32(args, 0) >> Shift) & 0xFFu));
}

template <float ColourHSV::*Field>
void F_ColourHSVPart(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // The pointer-to-member picks one field of the converted colour.
    Builtin_SetNumber(result, static_cast<double>(Colour_RGBToHSV(VXGU32(args, 0)).*Field));
}

void F_MakeColourRGB(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Colour_MakeRGB(VXGI32(args, 0), VXGI32(args, 1), VXGI32(args, 2)));
}

void F_MakeColourHSV(RValue& result, CInstance*, CInstance*, int, Args args)
{
    float hue = VXGF(args, 0), saturation = VXGF(args, 1), value = VXGF(args, 2);
    // Clamped in place before the conversion.
    Colour_ClampHSV(hue, saturation, value);
    Builtin_SetNumber(result, Colour_HSVToRGB(hue, saturation, value));
}

void F_MergeColour(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, Colour_Merge(VXGU32(args, 0), VXGU32(args, 1), VXGF(args, 2)));
}

struct Row {
    // Unused name slots are null through aggregate initialisation and are skipped when the row is
    // registered.
    const char* names[4];
    BuiltinFunctionPtr function;
    int32_t argc;
};

const Row kRows[] = {
    {{"colour_get_red", "color_get_red"}, F_ColourChannel<0>, 1},
    {{"colour_get_green", "color_get_green"}, F_ColourChannel<8>, 1},
    {{"colour_get_blue", "color_get_blue"}, F_ColourChannel<16>, 1},
    {{"colour_get_hue", "color_get_hue"}, F_ColourHSVPart<&ColourHSV::hue>, 1},
    {{"colour_get_saturation", "color_get_saturation"}, F_ColourHSVPart<&ColourHSV::saturation>, 1},
    {{"colour_get_value", "color_get_value"}, F_ColourHSVPart<&ColourHSV::value>, 1},
    {{"make_colour_rgb", "make_color_rgb", "make_colour", "make_color"}, F_MakeColourRGB, 3},
    {{"make_colour_hsv", "make_color_hsv"}, F_MakeColourHSV, 3},
    {{"merge_colour", "merge_color"}, F_MergeColour, 3},
};

}  // namespace

void Colour_RegisterBuiltins()
{
    for (const Row& row : kRows)
        for (const char* name : row.names)
            if (name != nullptr)
                Function_Register(name, row.function, row.argc);
}
