/*
 * Registers the script built-ins that read and write the GPU render and sampler states, save and
 * restore the whole state, exchange it with a ds_map, and flush batched drawing. Most single-state
 * getters and setters are rows of kGetters and kSetters. F_Get<I> and F_Set<I> read row I's name,
 * error message and access kind, so a new row becomes a built-in through the index sequences in
 * GpuState_RegisterBuiltins. Float states are stored as the raw 32-bit pattern of a float, so
 * every float read or write passes through BitsToFloat or FloatToBits. A table built-in given the
 * wrong argument count reports an error and keeps its fallback result.
 */
#include "runner/functions/GpuStateBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Console.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/RefString.h"
#include "runner/core/Value.h"
#include "runner/data/GameHeader.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/RenderState.h"
#include "runner/graphics/ScriptMatrix.h"
#include "runner/graphics/TextureTable.h"
#include "runner/core/DebuggerEvents.h"
#include "runner/support/DSMap.h"
#include "runner/support/DataStructures.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

using Args = RValue*;

// memcpy moves the stored bit pattern without any numeric conversion.
float BitsToFloat(uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

uint32_t FloatToBits(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Every argument error in this file goes through this one call.
void Report(const char* message) { Error_Show(message, false); }

// ---- getters -------------------------------------------------------------

enum class Read {
    RenderFlag,      // render state != 0 as 1 / 0
    RenderWord,      // render state, unsigned
    SamplerIsOne,    // sampler state == 1 as 1 / 0
    SamplerIsZero,   // sampler state == 0 as 1 / 0
    // The sampler state as an unsigned number.
    SamplerWord,
    // The stored bits read back as a float.
    SamplerFloat,
};

struct Getter {
    const char* name;
    const char* message;  // on a wrong argument count
    Read read;
    int id;
    // Set as the result before any check, so a wrong count or a bad stage answers it: 0 for the
    // flag and mode getters, -1 for the mip and aniso getters.
    double fallback;
    bool staged;  // takes the stage as its one argument
};

// The row index is the template argument, and both spellings of a name (such as gpu_get_texfilter
// and gpu_get_tex_filter) are separate rows with the same reading.
const Getter kGetters[] = {
    {"gpu_get_blendenable", "gpu_get_blendenable() - shouldn't take any arguments", Read::RenderFlag, RS_BlendEnable, 0, false},
    {"gpu_get_ztestenable", "gpu_get_ztestenable() - shouldn't take any arguments", Read::RenderFlag, RS_ZEnable, 0, false},
    {"gpu_get_zfunc", "gpu_get_zfunc() - shouldn't take any arguments", Read::RenderWord, RS_ZFunc, 0, false},
    {"gpu_get_zwriteenable", "gpu_get_zwriteenable() - shouldn't take any arguments", Read::RenderFlag, RS_ZWriteEnable, 0, false},
    {"gpu_get_cullmode", "gpu_get_cullmode() - shouldn't take any arguments", Read::RenderWord, RS_CullMode, 0, false},
    {"gpu_get_blendmode_src", "gpu_get_blendmode_src() - shouldn't take any arguments", Read::RenderWord, RS_SrcBlend, 0, false},
    {"gpu_get_blendmode_dest", "gpu_get_blendmode_dest() - shouldn't take any arguments", Read::RenderWord, RS_DestBlend, 0, false},
    {"gpu_get_blendmode_srcalpha", "gpu_get_blendmode_srcalpha() - shouldn't take any arguments", Read::RenderWord, RS_SrcBlendAlpha, 0, false},
    {"gpu_get_blendmode_destalpha", "gpu_get_blendmode_destalpha() - shouldn't take any arguments", Read::RenderWord, RS_DestBlendAlpha, 0, false},
    {"gpu_get_alphatestenable", "gpu_get_alphatestenable() - shouldn't take any arguments", Read::RenderFlag, RS_AlphaTestEnable, 0, false},
    {"gpu_get_alphatestref", "gpu_get_alphatestref() - shouldn't take any arguments", Read::RenderWord, RS_AlphaRef, 0, false},
    {"gpu_get_alphatestfunc", "gpu_get_alphatestfunc() - shouldn't take any arguments", Read::RenderWord, RS_AlphaFunc, 0, false},
    {"gpu_get_texfilter", "gpu_get_texfilter() - shouldn't take any arguments", Read::SamplerIsOne, SS_MagFilter, 0, false},
    {"gpu_get_tex_filter", "gpu_get_texfilter() - shouldn't take any arguments", Read::SamplerIsOne, SS_MagFilter, 0, false},
    {"gpu_get_texrepeat", "gpu_get_texrepeat() - shouldn't take any arguments", Read::SamplerIsZero, SS_AddressU, 0, false},
    {"gpu_get_tex_repeat", "gpu_get_texrepeat() - shouldn't take any arguments", Read::SamplerIsZero, SS_AddressU, 0, false},
    {"gpu_get_tex_mip_filter", "gpu_get_texmipfilter() - shouldn't take any arguments", Read::SamplerWord, SS_MipFilter, -1, false},
    {"gpu_get_tex_mip_bias", "gpu_get_texmipbias() - shouldn't take any parameters", Read::SamplerFloat, SS_MipBias, -1, false},
    {"gpu_get_tex_min_mip", "gpu_get_texminmip() - shouldn't take any parameters", Read::SamplerFloat, SS_MinMip, -1, false},
    {"gpu_get_tex_max_mip", "gpu_get_texmaxmip() - shouldn't take any parameters", Read::SamplerFloat, SS_MaxMip, -1, false},
    {"gpu_get_tex_max_aniso", "gpu_get_texmaxaniso() - shouldn't take any parameters", Read::SamplerWord, SS_MaxAniso, -1, false},
    {"gpu_get_tex_mip_enable", "gpu_get_texmipenable() - shouldn't take any parameters", Read::SamplerWord, SS_MipEnable, -1, false},
    {"gpu_get_texfilter_ext", "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index", Read::SamplerIsOne, SS_MagFilter, 0, true},
    {"gpu_get_tex_filter_ext", "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index", Read::SamplerIsOne, SS_MagFilter, 0, true},
    {"gpu_get_texrepeat_ext", "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index", Read::SamplerIsZero, SS_AddressU, 0, true},
    {"gpu_get_tex_repeat_ext", "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index", Read::SamplerIsZero, SS_AddressU, 0, true},
    {"gpu_get_tex_mip_filter_ext", "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index", Read::SamplerWord, SS_MipFilter, -1, true},
    {"gpu_get_tex_mip_bias_ext", "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index", Read::SamplerFloat, SS_MipBias, -1, true},
    {"gpu_get_tex_min_mip_ext", "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index", Read::SamplerFloat, SS_MinMip, -1, true},
    {"gpu_get_tex_max_mip_ext", "gpu_get_texmaxmip_ext() - should take stage index", Read::SamplerFloat, SS_MaxMip, -1, true},
    {"gpu_get_tex_max_aniso_ext", "gpu_get_texmaxaniso_ext() - should take stage index", Read::SamplerWord, SS_MaxAniso, -1, true},
    {"gpu_get_tex_mip_enable_ext", "gpu_get_texmipenable_ext() - should take stage index", Read::SamplerWord, SS_MipEnable, -1, true},
};

// Getters without a stage read stage 0. SamplerIsZero answers 1 for address mode 0, which is what
// the repeat setters write when repeating. The final return is reached only for a Read value
// outside the enumerators.
double ReadState(const Getter& g, int stage)
{
    switch (g.read) {
    case Read::RenderFlag: return RenderState_Get(g.id) != 0 ? 1 : 0;
    case Read::RenderWord: return RenderState_Get(g.id);
    case Read::SamplerIsOne: return SamplerState_Get(stage, g.id) == 1 ? 1 : 0;
    case Read::SamplerIsZero: return SamplerState_Get(stage, g.id) == 0 ? 1 : 0;
    case Read::SamplerWord: return SamplerState_Get(stage, g.id);
    case Read::SamplerFloat: return BitsToFloat(SamplerState_Get(stage, g.id));
    }
    return g.fallback;
}

template <size_t I>
void F_Get(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    const Getter& g = kGetters[I];
    Builtin_SetNumber(result, g.fallback);
    if (argc != (g.staged ? 1 : 0)) {
        Report(g.message);
        return;
    }
    int stage = 0;
    if (g.staged) {
        stage = VXGI32(args, 0);
        // The cast to unsigned makes a negative stage huge, so one comparison rejects both ends.
        // An out-of-range stage answers the fallback with no report.
        if (static_cast<uint32_t>(stage) >= SamplerState_Stages)
            return;
    }
    Builtin_SetNumber(result, ReadState(g, stage));
}

// Getters that answer more than one state.
bool NoArguments(RValue& result, int argc, const char* message, double fallback)
{
    Builtin_SetNumber(result, fallback);
    if (argc == 0)
        return true;
    Report(message);
    return false;
}

void F_GetFog(RValue& result, CInstance*, CInstance*, int, Args)
{
    // The argument count is not checked. The answer is [enable as 1/0, colour word, start, end],
    // with the two distances converted from float bits.
    Value_SetRealArray(&result, 4, RenderState_Get(RS_FogEnable) != 0 ? 1.0 : 0.0,
                       static_cast<double>(RenderState_Get(RS_FogColour)),
                       static_cast<double>(BitsToFloat(RenderState_Get(RS_FogStart))),
                       static_cast<double>(BitsToFloat(RenderState_Get(RS_FogEnd))));
}

void F_GetBlendMode(RValue& result, CInstance*, CInstance*, int argc, Args)
{
    if (!NoArguments(result, argc, "gpu_get_blendmode() - shouldn't take any arguments", -1))
        return;
    const uint32_t src = RenderState_Get(RS_SrcBlend), dest = RenderState_Get(RS_DestBlend);
    // A mode is answered only when the alpha factors equal the colour factors; otherwise the
    // result stays -1.
    if (src != RenderState_Get(RS_SrcBlendAlpha) || dest != RenderState_Get(RS_DestBlendAlpha))
        return;
    // The same pairs F_SetBlendMode writes, in mode order. For example, source 5 with destination
    // 2 answers 1.
    static const uint32_t kModes[][2] = {{5, 6}, {5, 2}, {5, 4}, {1, 4}};
    for (int mode = 0; mode < 4; ++mode)
        if (kModes[mode][0] == src && kModes[mode][1] == dest)
            Builtin_SetNumber(result, mode);
}

void F_GetBlendModeExt(RValue& result, CInstance*, CInstance*, int argc, Args)
{
    // On a wrong count the result stays -1 instead of an array.
    if (NoArguments(result, argc, "gpu_get_blendmode_ext() - shouldn't take any arguments", -1))
        Value_SetRealArray(&result, 2, double(RenderState_Get(RS_SrcBlend)), double(RenderState_Get(RS_DestBlend)));
}

void F_GetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int argc, Args)
{
    if (NoArguments(result, argc, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments", -1))
        Value_SetRealArray(&result, 4, double(RenderState_Get(RS_SrcBlend)), double(RenderState_Get(RS_DestBlend)),
                           double(RenderState_Get(RS_SrcBlendAlpha)), double(RenderState_Get(RS_DestBlendAlpha)));
}

void F_GetColourWriteEnable(RValue& result, CInstance*, CInstance*, int argc, Args)
{
    if (!NoArguments(result, argc, "gpu_get_colorwriteenable_r() - shouldn't take any arguments", 0))
        return;
    const uint32_t mask = RenderState_Get(RS_ColourWriteEnable);
    // Bits 0..3 of the mask become four 1/0 entries; for example, mask 5 gives [1, 0, 1, 0].
    Value_SetRealArray(&result, 4, (mask & 1) ? 1.0 : 0.0, (mask & 2) ? 1.0 : 0.0, (mask & 4) ? 1.0 : 0.0,
                       (mask & 8) ? 1.0 : 0.0);
}

// ---- setters ---------------------------------------------------------------

enum class Write {
    // The argument is taken as an int and stored as its unsigned pattern.
    RenderInt,
    // Any true value stores 1 and any false value stores 0.
    RenderBool,
    Filter,    // magfilter and minfilter: 1 when linear
    Repeat,    // addressu and addressv: 0 (wrap) when repeating
    SamplerInt,
    SamplerFloat,
    MaxAniso,  // 1..16, else a console line
};

struct Setter {
    const char* name;
    const char* message;
    // id is not read for Filter and Repeat, which always write their fixed pair of states.
    Write write;
    int id;
    bool staged;  // (stage, value) on one stage instead of (value) on all
};

const Setter kSetters[] = {
    {"gpu_set_blendenable", "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)", Write::RenderInt, RS_BlendEnable, false},
    {"gpu_set_ztestenable", "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)", Write::RenderInt, RS_ZEnable, false},
    {"gpu_set_zfunc", "gpu_set_zfunc() - should be passed a single parameter", Write::RenderInt, RS_ZFunc, false},
    {"gpu_set_zwriteenable", "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)", Write::RenderBool, RS_ZWriteEnable, false},
    {"gpu_set_cullmode", "gpu_set_cullmode() - should be passed a single parameter", Write::RenderInt, RS_CullMode, false},
    {"gpu_set_alphatestenable", "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)", Write::RenderBool, RS_AlphaTestEnable, false},
    {"gpu_set_alphatestref", "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)", Write::RenderInt, RS_AlphaRef, false},
    {"gpu_set_alphatestfunc", "gpu_set_alphatestfunc() - should be passed a single parameter", Write::RenderInt, RS_AlphaFunc, false},
    {"gpu_set_texfilter", "gpu_set_texfilter() - should be passed a single parameter", Write::Filter, 0, false},
    {"gpu_set_tex_filter", "gpu_set_texfilter() - should be passed a single parameter", Write::Filter, 0, false},
    {"gpu_set_texfilter_ext", "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)", Write::Filter, 0, true},
    {"gpu_set_tex_filter_ext", "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)", Write::Filter, 0, true},
    {"gpu_set_texrepeat", "gpu_set_texrepeat() - should be passed a single parameter", Write::Repeat, 0, false},
    {"gpu_set_tex_repeat", "gpu_set_texrepeat() - should be passed a single parameter", Write::Repeat, 0, false},
    {"gpu_set_texrepeat_ext", "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)", Write::Repeat, 0, true},
    {"gpu_set_tex_repeat_ext", "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)", Write::Repeat, 0, true},
    {"gpu_set_tex_mip_filter", "gpu_set_texmipfilter() - should be passed a single parameter", Write::SamplerInt, SS_MipFilter, false},
    {"gpu_set_tex_mip_filter_ext", "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)", Write::SamplerInt, SS_MipFilter, true},
    {"gpu_set_tex_mip_bias", "gpu_set_texmipbias() - should be passed a single parameter", Write::SamplerFloat, SS_MipBias, false},
    {"gpu_set_tex_mip_bias_ext", "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)", Write::SamplerFloat, SS_MipBias, true},
    {"gpu_set_tex_min_mip", "gpu_set_texminmip() - should be passed a single parameter", Write::SamplerFloat, SS_MinMip, false},
    {"gpu_set_tex_min_mip_ext", "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)", Write::SamplerFloat, SS_MinMip, true},
    {"gpu_set_tex_max_mip", "gpu_set_texmaxmip() - should be passed a single parameter", Write::SamplerFloat, SS_MaxMip, false},
    {"gpu_set_tex_max_mip_ext", "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)", Write::SamplerFloat, SS_MaxMip, true},
    {"gpu_set_tex_max_aniso", "gpu_set_texmaxaniso() - should be passed a single parameter", Write::MaxAniso, SS_MaxAniso, false},
    {"gpu_set_tex_max_aniso_ext", "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)", Write::MaxAniso, SS_MaxAniso, true},
    {"gpu_set_tex_mip_enable", "gpu_set_texmipenable() - should be passed a single parameter", Write::SamplerInt, SS_MipEnable, false},
    {"gpu_set_tex_mip_enable_ext", "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)", Write::SamplerInt, SS_MipEnable, true},
};

void WriteStage(const Setter& s, int stage, const RValue* value)
{
    switch (s.write) {
    case Write::Filter: {
        // One flag sets magfilter and minfilter together, so the getters read only magfilter.
        const uint32_t linear = VXGB(value, 0) ? 1 : 0;
        SamplerState_Set(stage, SS_MagFilter, linear);
        SamplerState_Set(stage, SS_MinFilter, linear);
        break;
    }
    case Write::Repeat: {
        // True (repeat) stores 0 and false stores 1, on both address axes.
        const uint32_t mode = VXGB(value, 0) ? 0 : 1;
        SamplerState_Set(stage, SS_AddressU, mode);
        SamplerState_Set(stage, SS_AddressV, mode);
        break;
    }
    case Write::SamplerFloat: SamplerState_Set(stage, s.id, FloatToBits(VXGF(value, 0))); break;
    // This covers SamplerInt and MaxAniso. The render kinds never get here, because F_Set returns
    // before calling WriteStage for them.
    default: SamplerState_Set(stage, s.id, static_cast<uint32_t>(VXGI32(value, 0))); break;
    }
}

template <size_t I>
void F_Set(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    const Setter& s = kSetters[I];
    Builtin_SetNumber(result, -1);
    if (argc != (s.staged ? 2 : 1)) {
        Report(s.message);
        return;
    }
    // A staged setter has its stage first and its value second.
    const RValue* value = &args[s.staged ? 1 : 0];
    if (s.write == Write::RenderInt) {
        RenderState_Set(s.id, static_cast<uint32_t>(VXGI32(value, 0)));
        return;
    }
    if (s.write == Write::RenderBool) {
        RenderState_Set(s.id, VXGB(value, 0) ? 1 : 0);
        return;
    }
    // The range is checked before any stage is written, so an out-of-range count changes nothing
    // and only prints the console line.
    if (s.write == Write::MaxAniso) {
        const int32_t n = VXGI32(value, 0);
        if (n < 1 || n > 16) {
            OutputConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
            return;
        }
    }
    if (!s.staged) {
        // A setter without a stage writes the same value to every stage.
        for (int stage = 0; stage < SamplerState_Stages; ++stage)
            WriteStage(s, stage, value);
        return;
    }
    const int32_t stage = VXGI32(args, 0);
    // As in F_Get, a negative or too-large stage is skipped without a report.
    if (static_cast<uint32_t>(stage) < SamplerState_Stages)
        WriteStage(s, stage, value);
}

// The values of a setter that takes either `count` arguments or one array
// whose first row holds them: exactly `count` elements, or at least that
// many with `atLeast`. Null (after the report) for another shape.
const RValue* ValuesOf(int argc, const RValue* args, int count, bool atLeast, const char* countMessage,
                       const char* arrayMessage)
{
    // With count 1, a single argument always goes the array route.
    if (argc == count && count != 1)
        return args;
    if (argc != 1) {
        Report(countMessage);
        return nullptr;
    }
    if (!Value_IsArrayValue(&args[0])) {
        Report(countMessage);
        return nullptr;
    }
    const RefArray* array = args[0].pArray;
    // An array with no rows counts as length 0 and fails the check. The returned pointer points
    // into the array's own first row.
    const int32_t length = array->rowCount > 0 ? array->rows[0].length : 0;
    if (length < count || (!atLeast && length != count)) {
        Report(arrayMessage);
        return nullptr;
    }
    return array->rows[0].items;
}

void F_SetFog(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    const RValue* v = ValuesOf(argc, args, 4, false,
                               "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                               "gpu_set_fog() - invalid array (must be 4 values)");
    if (v == nullptr)
        return;
    const int32_t enable = VXGI32(v, 0);
    RenderState_Set(RS_FogEnable, static_cast<uint32_t>(enable));
    // Disabling fog leaves the stored colour, start and end unchanged.
    if (enable == 0)
        return;
    // The colour's top byte is forced to 0xFF.
    RenderState_Set(RS_FogColour, static_cast<uint32_t>(VXGI32(v, 1)) | 0xFF000000u);
    RenderState_Set(RS_FogStart, FloatToBits(static_cast<float>(VXGR(v, 2))));
    RenderState_Set(RS_FogEnd, FloatToBits(static_cast<float>(VXGR(v, 3))));
}

// The colour and alpha factors are set equal and separate alpha is switched off, which is the
// shape F_GetBlendMode recognises.
void SetBlendFactors(uint32_t source, uint32_t destination)
{
    RenderState_Set(RS_SrcBlend, source);
    RenderState_Set(RS_SrcBlendAlpha, source);
    RenderState_Set(RS_DestBlend, destination);
    RenderState_Set(RS_DestBlendAlpha, destination);
    RenderState_Set(RS_SeparateAlphaEnable, 0);
}

void F_SetBlendMode(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    if (argc != 1) {
        Report("gpu_set_blendmode() - should be passed a single parameter");
        return;
    }
    // Only 1, 2 and 3 pick their own pair; any other value, 0 and negatives included, gives (5,
    // 6). For example, setting 2 writes (5, 4), and gpu_get_blendmode then answers 2.
    switch (VXGI32(args, 0)) {
    case 1: SetBlendFactors(5, 2); break;
    case 2: SetBlendFactors(5, 4); break;
    case 3: SetBlendFactors(1, 4); break;
    default: SetBlendFactors(5, 6); break;
    }
}

void F_SetBlendModeExt(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    // The array form accepts two or more elements and ignores any extras.
    const RValue* v = ValuesOf(argc, args, 2, true, "gpu_set_blendmode_ext() - should be passed two parameters",
                               "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
    if (v != nullptr)
        SetBlendFactors(static_cast<uint32_t>(VXGI32(v, 0)), static_cast<uint32_t>(VXGI32(v, 1)));
}

void F_SetBlendModeExtSepAlpha(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    const RValue* v = ValuesOf(argc, args, 4, false, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                               "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    if (v == nullptr)
        return;
    static const int kIds[] = {RS_SrcBlend, RS_DestBlend, RS_SrcBlendAlpha, RS_DestBlendAlpha};
    for (int i = 0; i < 4; ++i)
        RenderState_Set(kIds[i], static_cast<uint32_t>(VXGI32(v, i)));
    // Separate alpha is switched on after all four factors are written.
    RenderState_Set(RS_SeparateAlphaEnable, 1);
}

void F_SetColourWriteEnable(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    const RValue* v = ValuesOf(argc, args, 4, false, "gpu_set_colourwriteenable() - should be passed four parameters",
                               "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
    if (v == nullptr)
        return;
    uint32_t mask = 0;
    // Each nonzero element i sets bit i; for example, (1, 0, 1, 0) gives mask 5.
    for (int i = 0; i < 4; ++i)
        if (VXGI32(v, i) != 0)
            mask |= 1u << i;
    RenderState_Set(RS_ColourWriteEnable, mask);
}

// ---- the stack and the map exchange -------------------------------------

void F_PushState(RValue&, CInstance*, CInstance*, int, Args) { RenderState_Push(); }
void F_PopState(RValue&, CInstance*, CInstance*, int, Args) { RenderState_Pop(); }

struct StateKey {
    const char* name;
    int id;
    // Marks states stored as float bits, which the map exchange converts to and from real numbers.
    bool isFloat;
};

// In the order the map is written and keys are matched.
const StateKey kRenderKeys[] = {
    {"blendenable", RS_BlendEnable, false},   {"ztestenable", RS_ZEnable, false},
    {"zfunc", RS_ZFunc, false},               {"zwriteenable", RS_ZWriteEnable, false},
    {"fogenable", RS_FogEnable, false},       {"fogcolor", RS_FogColour, false},
    {"fogstart", RS_FogStart, true},          {"fogend", RS_FogEnd, true},
    {"cullmode", RS_CullMode, false},         {"srcblend", RS_SrcBlend, false},
    {"destblend", RS_DestBlend, false},       {"srcblendalpha", RS_SrcBlendAlpha, false},
    {"destblendalpha", RS_DestBlendAlpha, false}, {"sepalphaenable", RS_SeparateAlphaEnable, false},
    {"colorwriteenable", RS_ColourWriteEnable, false}, {"alphatestenable", RS_AlphaTestEnable, false},
    {"alphatestref", RS_AlphaRef, false},     {"alphatestfunc", RS_AlphaFunc, false},
};

// In the map each name carries its stage number, as in "magfilter0". No name here is the start of
// another, so a prefix match finds at most one.
const StateKey kSamplerKeys[] = {
    {"magfilter", SS_MagFilter, false}, {"minfilter", SS_MinFilter, false}, {"mipfilter", SS_MipFilter, false},
    {"addressu", SS_AddressU, false},   {"addressv", SS_AddressV, false},   {"mipmip", SS_MinMip, true},
    {"maxmip", SS_MaxMip, true},        {"mipbias", SS_MipBias, true},      {"maxaniso", SS_MaxAniso, false},
    {"mipenable", SS_MipEnable, false},
};

// Float states are widened to double; the others become their unsigned value.
double StateAsReal(uint32_t bits, bool isFloat) { return isFloat ? double(BitsToFloat(bits)) : double(bits); }

uint32_t StateFromValue(const RValue* value, bool isFloat)
{
    if (isFloat)
        return FloatToBits(static_cast<float>(VXGR(value, 0)));
    return static_cast<uint32_t>(VXGI32(value, 0));
}

void F_GetState(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, -1);
    // The lock is held while the map is created and filled, and the result is the new map's id.
    DsLock lock;
    const int32_t map = DsMap_Create();
    for (const StateKey& key : kRenderKeys)
        DsMap_AddReal(map, key.name, StateAsReal(RenderState_Get(key.id), key.isFloat));
    // 32 bytes fit the longest sampler name (9 letters) plus its stage digits; snprintf truncates
    // anything longer.
    char name[32];
    for (const StateKey& key : kSamplerKeys)
        for (int stage = 0; stage < SamplerState_Stages; ++stage) {
            std::snprintf(name, sizeof name, "%s%d", key.name, stage);
            DsMap_AddReal(map, name, StateAsReal(SamplerState_Get(stage, key.id), key.isFloat));
        }
    Builtin_SetNumber(result, map);
}

void SetStateEntry(const char* key, const RValue* value)
{
    // Render keys must match exactly, while sampler keys match by prefix, with the rest of the key
    // read as the stage.
    for (const StateKey& render : kRenderKeys)
        if (std::strcmp(key, render.name) == 0) {
            RenderState_Set(render.id, StateFromValue(value, render.isFloat));
            return;
        }
    for (const StateKey& sampler : kSamplerKeys) {
        const size_t length = std::strlen(sampler.name);
        if (std::strncmp(key, sampler.name, length) != 0)
            continue;
        // A suffix with no digits reads as stage 0. An out-of-range stage writes nothing, but the
        // search still ends, and unknown keys are ignored.
        const long stage = std::strtol(key + length, nullptr, 10);
        if (stage >= 0 && stage < SamplerState_Stages)
            SamplerState_Set(static_cast<int>(stage), sampler.id, StateFromValue(value, sampler.isFloat));
        return;
    }
}

void F_SetState(RValue& result, CInstance*, CInstance*, int argc, Args args)
{
    Builtin_SetNumber(result, -1);
    if (argc != 1) {
        Report("gpu_set_state() - wrong number of arguments - should take ds_map");
        return;
    }
    DsLock lock;
    // The lock covers both the lookup and the whole walk over the entries.
    const CDS_Map* map = DsMap_Get(VXGI32(args, 0));
    if (map == nullptr) {
        Report("gpu_set_state() - ds_map index is invalid");
        return;
    }
    // Entries are applied in the map's own order, and keys that are not strings are skipped.
    for (const DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->key))
        if (Value_Kind(&entry->key) == VALUE_STRING)
            SetStateEntry(Value_GetCString(&entry->key), &entry->value);
}

// ---- flushing ------------------------------------------------------------

void F_DrawFlush(RValue& result, CInstance*, CInstance*, int, Args)
{
    VertexBatchFlush();
    Builtin_SetNumber(result, 0);
}

void F_DrawTextureFlush(RValue& result, CInstance*, CInstance*, int, Args)
{
    VertexBatchFlush();
    Texture_FlushAll(false);
    // The debug event is sent only for games of the newer object model whose header debug byte is
    // 0.
    if (Game_NewObjectModel() && GameHeader.debugByte == 0)
        Debug_AddEventMessage(4, "Flushed all textures");
    Builtin_SetNumber(result, 0);
}

void F_EnableAlphaBlend(RValue&, CInstance*, CInstance*, int, Args args)
{
    // The argument count is not checked here; args[0] is read as given and the result is left
    // untouched.
    RenderState_Set(RS_BlendEnable, static_cast<uint32_t>(VXGI32(args, 0)));
}

// The fold expression registers every getter row under its name, declaring 1 argument for staged
// rows and 0 for the rest.
template <size_t... I>
void RegisterTables(std::index_sequence<I...>)
{
    (Function_Register(kGetters[I].name, F_Get<I>, kGetters[I].staged ? 1 : 0), ...);
}

// The same for the setters, declaring 2 arguments for staged rows and 1 for the rest.
template <size_t... I>
void RegisterSetters(std::index_sequence<I...>)
{
    (Function_Register(kSetters[I].name, F_Set<I>, kSetters[I].staged ? 2 : 1), ...);
}

}  // namespace

// The object model decides between the whole gpu_ family and only the two alpha-blend built-ins;
// the two flush built-ins are registered in both cases. The built-ins that accept either separate
// values or one array are registered with -1, and ValuesOf checks their shape itself. Both
// spellings of colourwriteenable share one function.
void GpuState_RegisterBuiltins(bool newObjectModel)
{
    if (newObjectModel) {
        RegisterTables(std::make_index_sequence<std::size(kGetters)>());
        Function_Register("gpu_get_fog", F_GetFog, 0);
        Function_Register("gpu_get_blendmode", F_GetBlendMode, 0);
        Function_Register("gpu_get_blendmode_ext", F_GetBlendModeExt, 0);
        Function_Register("gpu_get_blendmode_ext_sepalpha", F_GetBlendModeExtSepAlpha, 0);
        Function_Register("gpu_get_colourwriteenable", F_GetColourWriteEnable, 0);
        Function_Register("gpu_get_colorwriteenable", F_GetColourWriteEnable, 0);
        RegisterSetters(std::make_index_sequence<std::size(kSetters)>());
        Function_Register("gpu_set_fog", F_SetFog, -1);
        Function_Register("gpu_set_blendmode", F_SetBlendMode, 1);
        Function_Register("gpu_set_blendmode_ext", F_SetBlendModeExt, -1);
        Function_Register("gpu_set_blendmode_ext_sepalpha", F_SetBlendModeExtSepAlpha, -1);
        Function_Register("gpu_set_colourwriteenable", F_SetColourWriteEnable, -1);
        Function_Register("gpu_set_colorwriteenable", F_SetColourWriteEnable, -1);
        Function_Register("gpu_push_state", F_PushState, 0);
        Function_Register("gpu_pop_state", F_PopState, 0);
        Function_Register("gpu_get_state", F_GetState, 0);
        Function_Register("gpu_set_state", F_SetState, 1);
        // Games of the newer model start drawing in opaque white.
        Draw_SetColourWord(0xFFFFFFFFu);
    } else {
        Function_Register("Vexa_EnableAlphaBlend", F_EnableAlphaBlend, 1);
        Function_Register("draw_enable_alphablend", F_EnableAlphaBlend, 1);
    }
    Function_Register("draw_flush", F_DrawFlush, 0);
    Function_Register("draw_texture_flush", F_DrawTextureFlush, 0);
}
