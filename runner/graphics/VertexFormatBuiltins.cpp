// Script built-ins over the vertex-format builder. Misuse is reported as a
// non-fatal error naming the built-in, and changes nothing.

#include "runner/graphics/VertexFormatBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Error.h"
#include "runner/core/Value.h"
#include "runner/graphics/VertexFormat.h"

#include <cstdio>

namespace {

// Releases whatever the result held before storing the number, so a result that carried another
// kind of value is not simply overwritten.
void SetReal(RValue& result, double x)
{
    Value_Release(&result);
    result.val = x;
    result.kind = VALUE_NUMBER;
}

void Report(const char* message) { Error_Show(message, false); }

// Adds one element, reporting under `name` when no format is being built or
// its 32 elements are used up.
void AddElement(const char* name, int32_t type, int32_t usage)
{
    // 128 bytes holds the longest message built here (about 65 characters); snprintf would cut a
    // longer one and keep it terminated.
    char message[128];
    // Every enum value has a case, and only Added returns early, so `message` is always filled
    // when Report is reached.
    switch (VertexFormat_Add(type, usage)) {
    case VertexFormatAdd::Added: return;
    case VertexFormatAdd::NotStarted:
        std::snprintf(message, sizeof message, "%s(): haven't started a new format.", name);
        break;
    case VertexFormatAdd::TooManyElements:
        std::snprintf(message, sizeof message, "%s(): Too many elements", name);
        break;
    }
    Report(message);
}

void F_VertexFormatBegin(RValue& result, CInstance*, CInstance*, int argc, RValue*)
{
    // The result is -1 whether or not the begin succeeds; the id only comes from
    // vertex_format_end.
    SetReal(result, -1);
    // Only this built-in checks argc; the add built-ins below read no arguments and do not check
    // it.
    if (argc != 0) {
        Report("vertex_format_begin(): Illegal argument count");
        return;
    }
    // A refused begin leaves the format already under construction as it was.
    if (!VertexFormat_Begin())
        Report("vertex_format_begin(): Can't start a new format, still creating another one.");
}

void F_AddPosition(RValue&, CInstance*, CInstance*, int, RValue*)
{
    AddElement("vertex_format_add_position", VertexType_Float2, VertexUsage_Position);
}

void F_AddPosition3D(RValue&, CInstance*, CInstance*, int, RValue*)
{
    AddElement("vertex_format_add_position_3d", VertexType_Float3, VertexUsage_Position);
}

void F_AddColour(RValue&, CInstance*, CInstance*, int, RValue*)
{
    AddElement("vertex_format_add_colour", VertexType_Colour, VertexUsage_Colour);
}

void F_AddNormal(RValue&, CInstance*, CInstance*, int, RValue*)
{
    AddElement("vertex_format_add_normal", VertexType_Float3, VertexUsage_Normal);
}

void F_AddTexCoord(RValue&, CInstance*, CInstance*, int, RValue*)
{
    // The error text uses the "textcoord" spelling, so failures of the "texcoord" alias are
    // reported under that name too.
    AddElement("vertex_format_add_textcoord", VertexType_Float2, VertexUsage_TexCoord);
}

// Blend weights and indices are kept as texture coordinates, which is how
// shaders receive them.
void F_AddCustom(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    // Both values are range-checked against the enums before the builder sees them; for example,
    // type 7 is refused as "illegal types" and usage 0 as "illegal usage".
    int32_t type = VXGI32(args, 0);
    int32_t usage = VXGI32(args, 1);
    if (type < VertexType_Float1 || type > VertexType_UByte4) {
        Report("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < VertexUsage_Position || usage > VertexUsage_Sample) {
        Report("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Usage 5 (BlendWeight) or 6 (BlendIndices) is stored as 4 (TexCoord) before it is added.
    if (usage == VertexUsage_BlendWeight || usage == VertexUsage_BlendIndices)
        usage = VertexUsage_TexCoord;
    AddElement("vertex_format_add_custom", type, usage);
}

void F_VertexFormatEnd(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The result stays -1 when no format was begun; otherwise it becomes the new id from
    // VertexFormat_End.
    SetReal(result, -1);
    if (!VertexFormat_IsBuilding()) {
        Report("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    SetReal(result, VertexFormat_End());
}

void F_VertexFormatDelete(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    // There is no argument-count or range check here; the id goes straight to the builder.
    VertexFormat_Delete(VXGI32(args, 0));
}

// One registration entry: the script name, the function and the argument count it is registered
// with.
struct BuiltinRecord {
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argc;
};

// "colour"/"color" and "textcoord"/"texcoord" are aliases that register the same function twice
// under different names.
constexpr BuiltinRecord kVertexFormatBuiltins[] = {
    {"vertex_format_begin", F_VertexFormatBegin, 0},
    {"vertex_format_add_position", F_AddPosition, 0},
    {"vertex_format_add_position_3d", F_AddPosition3D, 0},
    {"vertex_format_add_colour", F_AddColour, 0},
    {"vertex_format_add_color", F_AddColour, 0},
    {"vertex_format_add_normal", F_AddNormal, 0},
    {"vertex_format_add_textcoord", F_AddTexCoord, 0},
    {"vertex_format_add_texcoord", F_AddTexCoord, 0},
    {"vertex_format_add_custom", F_AddCustom, 2},
    {"vertex_format_end", F_VertexFormatEnd, 0},
    {"vertex_format_delete", F_VertexFormatDelete, 1},
};

}  // namespace

void VertexFormat_RegisterBuiltins()
{
    // Registers every entry in table order.
    for (const BuiltinRecord& b : kVertexFormatBuiltins)
        Function_Register(b.name, b.function, b.argc);
}
