/*
 * Implements the script built-ins for shaders: choosing, resetting and querying the current
 * shader, looking up uniform and sampler indexes, writing uniform values, binding textures to
 * stages and reporting texel sizes. Shader_RegisterBuiltins maps each script name to its function.
 * Every uniform write first goes through BeforeUniformWrite, which flushes the vertex batch and
 * then applies the pending shader. Scalar writes skip that step when the value is unchanged.
 * Argument problems go through Report, and each built-in then returns the default it set before
 * its checks.
 */
#include "runner/functions/ShaderBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/RefArray.h"
#include "runner/core/Value.h"
#include "runner/data/TexturePage.h"
#include "runner/graphics/TexturePageHandles.h"
#include "runner/core/BuiltinResult.h"
#include "runner/graphics/Batcher.h"
#include "runner/graphics/Shader.h"
#include "runner/graphics/ShaderProgram.h"
#include "runner/graphics/TextureObject.h"
#include "runner/graphics/TextureTable.h"
#include "runner/graphics/Transform.h"

#include <vector>

namespace {

using Args = RValue*;

// Every argument failure below comes through here, and the caller then returns its preset failure
// result.
void Report(const char* message) { Error_Show(message, false); }

// Uniform writes see the shader scripts chose, with what was batched
// before drawn under the old values.
void BeforeUniformWrite()
{
    // The flush must come before the pending shader is applied; in the other order, queued
    // geometry would be drawn with the new shader and values.
    VertexBatchFlush();
    Shader_ApplyPending();
}

// A write of the value the uniform already holds changes nothing drawn, and
// leaves the batch growing.
bool BeforeUniformWrite(int32_t uniform, const void* bytes, uint32_t count)
{
    // count is in bytes, four per value, so a three-value write compares 12 bytes. An unchanged
    // value returns false, and the caller skips both the flush and the write.
    if (Shader_UniformUnchanged(uniform, bytes, count))
        return false;
    BeforeUniformWrite();
    return true;
}

// The shader of a handle argument; null after "Illegal shader handle".
GraphicsShader* ShaderArg(const RValue* args)
{
    GraphicsShader* shader = Shader_Get(VXGI32(args, 0));
    // The problem is reported, not raised; each caller treats null as its failure case.
    if (shader == nullptr)
        Report("Illegal shader handle");
    return shader;
}

// The first row of an array argument; null after the report for a value
// that is no array or an empty one.
const RefArrayRow* ArrayArg(const RValue* arg, int32_t minimum)
{
    // A null array pointer counts as the wrong type rather than as an empty array.
    if (Value_Kind(arg) != VALUE_ARRAY || arg->pArray == nullptr) {
        Report("Illegal argument type");
        return nullptr;
    }
    const RefArray* array = arg->pArray;
    // Only row 0 is used. Its length must reach `minimum` and be at least 1, so a minimum of 16
    // rejects a 15-element array and a minimum of 1 rejects an empty one.
    if (array->rowCount < 1 || array->rows[0].length < minimum || array->rows[0].length < 1) {
        Report("Illegal array count");
        return nullptr;
    }
    return &array->rows[0];
}

// The handle goes straight to Shader_Set with no ShaderArg check, so an illegal handle gets no
// report here.
void F_ShaderSet(RValue&, CInstance*, CInstance*, int, Args args) { Shader_Set(VXGI32(args, 0)); }

void F_ShaderGetName(RValue& result, CInstance*, CInstance*, int, Args args)
{
    const int32_t index = VXGI32(args, 0);
    const GraphicsShader* shader = Shader_Get(index);
    if (shader == nullptr) {
        // A bad index is raised through Error_Raise instead of the soft report, and result is left
        // untouched.
        Error_Raise("Illegal shader index %d", index);
        return;
    }
    Value_SetString(&result, shader->source.name.c_str());
}

void F_ShaderReset(RValue&, CInstance*, CInstance*, int, Args) { Shader_Reset(); }

void F_ShaderCurrent(RValue& result, CInstance*, CInstance*, int, Args)
{
    Builtin_SetNumber(result, Shader_Current());
}

template <bool Sampler>
void F_ShaderFind(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // -1 remains for an illegal handle, a shader without a program, or a name argument without
    // text.
    Builtin_SetNumber(result, -1);
    const GraphicsShader* shader = ShaderArg(args);
    const ShaderProgram* program = shader != nullptr ? Shader_Program(shader) : nullptr;
    const char* name = VXGS(args, 1);
    if (program == nullptr || name == nullptr)
        return;
    // The template flag picks the sampler or the uniform lookup, so one body serves both
    // registered names.
    Builtin_SetNumber(result, Sampler ? ShaderProgram_FindSampler(*program, name)
                                      : ShaderProgram_FindUniform(*program, name));
}

void F_SetUniformI(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    // With no value after the uniform there is nothing to write.
    if (argc < 2)
        return;
    int32_t values[4] = {};
    // Values past the fourth are dropped: argc 6 gives count 4 (arguments 1 to 4), and argc 3
    // gives count 2 and an 8-byte comparison.
    const int count = argc - 1 > 4 ? 4 : argc - 1;
    for (int i = 0; i < count; ++i)
        values[i] = VXGI32(args, 1 + i);
    if (BeforeUniformWrite(VXGI32(args, 0), values, static_cast<uint32_t>(count) * 4u))
        Shader_SetUniformI(VXGI32(args, 0), count, values);
}

void F_SetUniformF(RValue&, CInstance*, CInstance*, int argc, Args args)
{
    Shader_SetUniformFFromArgs(argc, args);
}

template <bool Integers>
void F_SetUniformArray(RValue&, CInstance*, CInstance*, int, Args args)
{
    const RefArrayRow* row = ArrayArg(&args[1], 1);
    if (row == nullptr)
        return;
    // Array writes always flush and write; there is no unchanged-value check as in the scalar
    // forms.
    BeforeUniformWrite();
    const int32_t uniform = VXGI32(args, 0);
    if (Integers) {
        std::vector<int32_t> values(static_cast<size_t>(row->length));
        for (int32_t i = 0; i < row->length; ++i)
            values[static_cast<size_t>(i)] = VXGI32(row->items, i);
        Shader_SetUniformInts(uniform, row->length, values.data());
    } else {
        std::vector<float> values(static_cast<size_t>(row->length));
        for (int32_t i = 0; i < row->length; ++i)
            values[static_cast<size_t>(i)] = VXGF(row->items, i);
        Shader_SetUniformFloats(uniform, row->length, values.data());
    }
}

void F_SetUniformMatrix(RValue&, CInstance*, CInstance*, int, Args args)
{
    BeforeUniformWrite();
    // Only argument 0 is read. The matrix sent is the one Graphics_GetMatrix returns for 2,
    // uploaded as a single 16-float matrix.
    float world[16];
    Graphics_GetMatrix(2, world);
    Shader_SetUniformMatrices(VXGI32(args, 0), 1, world);
}

void F_SetUniformMatrixArray(RValue&, CInstance*, CInstance*, int, Args args)
{
    const RefArrayRow* row = ArrayArg(&args[1], 16);
    if (row == nullptr)
        return;
    BeforeUniformWrite();
    // Only whole matrices are sent: a 40-element row gives 2 matrices, and its last 8 values are
    // never read.
    const int32_t matrices = row->length / 16;
    std::vector<float> values(static_cast<size_t>(matrices) * 16);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = VXGF(row->items, static_cast<int>(i));
    Shader_SetUniformMatrices(VXGI32(args, 0), matrices, values.data());
}

void F_ShaderIsCompiled(RValue& result, CInstance*, CInstance*, int, Args args)
{
    Builtin_SetNumber(result, 0);
    // The result is 1 only for a valid handle whose shader has no error flag; an illegal handle
    // reports and leaves 0.
    if (const GraphicsShader* shader = ShaderArg(args))
        Builtin_SetNumber(result, shader->hasError ? 0 : 1);
}

void F_ShadersAreSupported(RValue& result, CInstance*, CInstance*, int, Args)
{
    // Always 1; nothing is queried.
    Builtin_SetNumber(result, 1);
}

// The texture object of a texture id or page-entry reference; `bind` is
// false for a reference to a page that is not live (nothing is bound).
GraphicsTexture* StageTexture(int32_t reference, bool* bind)
{
    *bind = true;
    // -1 means no texture. bind stays true, so texture_set_stage binds null to the stage.
    if (reference == -1)
        return nullptr;
    // A value inside the texture table is a texture id. Any other value, including negatives other
    // than -1, is tried as a page-entry handle.
    if (reference >= 0 && reference < Texture_Count())
        return Texture_GetObject(reference);
    const TexturePageEntry* entry = TexturePage_FromHandle(reference);
    GraphicsTexture* texture = entry != nullptr ? Texture_GetObject(entry->texturePage) : nullptr;
    *bind = texture != nullptr;
    return texture;
}

void F_TextureSetStage(RValue&, CInstance*, CInstance*, int, Args args)
{
    // The flush comes first so batched vertices are drawn with the stage's previous texture.
    VertexBatchFlush();
    const int32_t stage = VXGI32(args, 0);
    bool bind = true;
    GraphicsTexture* texture = StageTexture(VXGPtrOrNumber(args, 1), &bind);
    if (bind)
        Graphics_SetTexture(stage, texture);
}

template <bool Width>
void F_TextureTexel(RValue& result, CInstance*, CInstance*, int, Args args)
{
    // 1 remains for a missing texture or a zero size. A 256-pixel-wide texture gives 1/256 =
    // 0.00390625.
    Builtin_SetNumber(result, 1);
    bool bind = true;
    const GraphicsTexture* texture = StageTexture(VXGPtrOrNumber(args, 0), &bind);
    if (texture == nullptr)
        return;
    const int32_t size = Width ? texture->width : texture->height;
    if (size > 0)
        Builtin_SetNumber(result, 1.0f / static_cast<float>(size));
}

}  // namespace

void Shader_SetUniformFFromArgs(int argc, const RValue* args)
{
    // This matches shader_set_uniform_i but with floats: at most four values, compared as count*4
    // bytes before any flush.
    if (argc < 2)
        return;
    float values[4] = {};
    const int count = argc - 1 > 4 ? 4 : argc - 1;
    for (int i = 0; i < count; ++i)
        values[i] = VXGF(args, 1 + i);
    if (BeforeUniformWrite(VXGI32(args, 0), values, static_cast<uint32_t>(count) * 4u))
        Shader_SetUniformF(VXGI32(args, 0), count, values);
}

void Shader_RegisterBuiltins()
{
    // The last number is the argument count. -1 marks the variadic uniform setters, which read
    // argc themselves.
    Function_Register("shader_set", F_ShaderSet, 1);
    Function_Register("shader_get_name", F_ShaderGetName, 1);
    Function_Register("shader_reset", F_ShaderReset, 0);
    Function_Register("shader_current", F_ShaderCurrent, 0);
    Function_Register("shader_get_uniform", F_ShaderFind<false>, 2);
    Function_Register("shader_get_sampler_index", F_ShaderFind<true>, 2);
    Function_Register("shader_set_uniform_i", F_SetUniformI, -1);
    Function_Register("shader_set_uniform_i_array", F_SetUniformArray<true>, 2);
    Function_Register("shader_set_uniform_f", F_SetUniformF, -1);
    Function_Register("shader_set_uniform_f_array", F_SetUniformArray<false>, 2);
    Function_Register("shader_set_uniform_matrix", F_SetUniformMatrix, 1);
    Function_Register("shader_set_uniform_matrix_array", F_SetUniformMatrixArray, 2);
    Function_Register("shader_is_compiled", F_ShaderIsCompiled, 1);
    Function_Register("shaders_are_supported", F_ShadersAreSupported, 0);
    Function_Register("texture_set_stage", F_TextureSetStage, 2);
    Function_Register("texture_get_texel_width", F_TextureTexel<true>, 1);
    Function_Register("texture_get_texel_height", F_TextureTexel<false>, 1);
}
