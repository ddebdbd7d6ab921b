// The 3-D primitive, vertex and shape built-ins.
#include "runner/functions/D3DBuiltins.h"

#include "runner/core/Arguments.h"
#include "runner/core/BuiltinTable.h"
#include "runner/core/Value.h"
#include "runner/graphics/D3DPrimitive.h"
#include "runner/graphics/D3DShapes.h"

// Named apart from the folder's other built-in files, which share unity batches.
namespace d3d_shape_builtins {
namespace {

// Which parts a vertex built-in's arguments carry after x, y, z.
enum VertexParts : unsigned { kNormal = 1, kTexture = 2, kColour = 4 };

// Arguments 0 to 2 are x, y and z, and the optional parts follow in a fixed order: normal (3),
// texture u and v (2), then colour and one more number (2).
template <unsigned Parts>
void F_Vertex(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    // Index of the next unread argument. Each part present advances it, so a part's position
    // depends on which parts come before it.
    int next = 3;
    // Parts not carried by this built-in stay 0 and are passed that way.
    float normal[3] = {0, 0, 0}, u = 0, v = 0;
    if constexpr ((Parts & kNormal) != 0) {
        for (float& n : normal)
            n = VXGF(args, next++);
    }
    if constexpr ((Parts & kTexture) != 0) {
        u = VXGF(args, next++);
        v = VXGF(args, next++);
    }
    // Without an own colour, the vertex takes the current drawing colour.
    uint32_t colour = D3DPrimitive_DrawColour();
    if constexpr ((Parts & kColour) != 0) {
        // The colour is read as a signed 32-bit integer and reinterpreted bit for bit as unsigned.
        // The number after it goes to `D3DPrimitive_OwnColour` together with it.
        const uint32_t own = static_cast<uint32_t>(VXGI32(args, next));
        colour = D3DPrimitive_OwnColour(own, VXGF(args, next + 1));
    }
    // For example, kNormal | kColour reads the normal from arguments 3 to 5 and the colour from
    // arguments 6 and 7, so it registers 8 arguments.
    D3DPrimitive_Vertex(VXGF(args, 0), VXGF(args, 1), VXGF(args, 2), normal[0], normal[1], normal[2], colour, u, v);
}

// Begins with -1 in the texture position, the same call `F_PrimitiveBeginTexture` makes with a
// real texture argument.
void F_PrimitiveBegin(RValue&, CInstance*, CInstance*, int, RValue* args) { D3DPrimitive_Begin(VXGI32(args, 0), -1); }

void F_PrimitiveBeginTexture(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    D3DPrimitive_Begin(VXGI32(args, 0), VXGPtrOrNumber(args, 1));
}

void F_PrimitiveEnd(RValue&, CInstance*, CInstance*, int, RValue*) { D3DPrimitive_End(); }

// The first six arguments of every shape built-in. This fixes the shared layout: texture at 6, two
// reals at 7 and 8, and any extra arguments from 9.
D3DShapeBox BoxOf(const RValue* args)
{
    return D3DShapeBox{VXGF(args, 0), VXGF(args, 1), VXGF(args, 2), VXGF(args, 3), VXGF(args, 4), VXGF(args, 5)};
}

void F_DrawBlock(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    D3DShape_Block(BoxOf(args), VXGPtrOrNumber(args, 6), VXGF(args, 7), VXGF(args, 8));
}

// Argument 9 is read as a bool and argument 10 as a 32-bit integer, the same layout `F_DrawCone`
// uses.
void F_DrawCylinder(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    D3DShape_Cylinder(BoxOf(args), VXGPtrOrNumber(args, 6), VXGF(args, 7), VXGF(args, 8), VXGB(args, 9),
                      VXGI32(args, 10));
}

void F_DrawCone(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    D3DShape_Cone(BoxOf(args), VXGPtrOrNumber(args, 6), VXGF(args, 7), VXGF(args, 8), VXGB(args, 9),
                  VXGI32(args, 10));
}

// Unlike the cylinder and cone, it has no bool argument, so its integer is argument 9.
void F_DrawEllipsoid(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    D3DShape_Ellipsoid(BoxOf(args), VXGPtrOrNumber(args, 6), VXGF(args, 7), VXGF(args, 8), VXGI32(args, 9));
}

void F_DrawWall(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    D3DShape_Wall(BoxOf(args), VXGPtrOrNumber(args, 6), VXGF(args, 7), VXGF(args, 8));
}

void F_DrawFloor(RValue&, CInstance*, CInstance*, int, RValue* args)
{
    D3DShape_Floor(BoxOf(args), VXGPtrOrNumber(args, 6), VXGF(args, 7), VXGF(args, 8));
}

// Vertex counts are 3 plus 3 for a normal, 2 for a texture and 2 for a colour, so the full form
// takes 3 + 3 + 2 + 2 = 10. The colour and color spellings share a handler.
void Register()
{
    Function_Register("d3d_primitive_begin", F_PrimitiveBegin, 1);
    Function_Register("d3d_primitive_begin_texture", F_PrimitiveBeginTexture, 2);
    Function_Register("d3d_primitive_end", F_PrimitiveEnd, 0);
    Function_Register("d3d_vertex", F_Vertex<0>, 3);
    Function_Register("d3d_vertex_colour", F_Vertex<kColour>, 5);
    Function_Register("d3d_vertex_color", F_Vertex<kColour>, 5);
    Function_Register("d3d_vertex_texture", F_Vertex<kTexture>, 5);
    Function_Register("d3d_vertex_texture_colour", F_Vertex<kTexture | kColour>, 7);
    Function_Register("d3d_vertex_texture_color", F_Vertex<kTexture | kColour>, 7);
    Function_Register("d3d_vertex_normal", F_Vertex<kNormal>, 6);
    Function_Register("d3d_vertex_normal_colour", F_Vertex<kNormal | kColour>, 8);
    Function_Register("d3d_vertex_normal_color", F_Vertex<kNormal | kColour>, 8);
    Function_Register("d3d_vertex_normal_texture", F_Vertex<kNormal | kTexture>, 8);
    Function_Register("d3d_vertex_normal_texture_colour", F_Vertex<kNormal | kTexture | kColour>, 10);
    Function_Register("d3d_vertex_normal_texture_color", F_Vertex<kNormal | kTexture | kColour>, 10);
    Function_Register("d3d_draw_block", F_DrawBlock, 9);
    Function_Register("d3d_draw_cylinder", F_DrawCylinder, 11);
    Function_Register("d3d_draw_cone", F_DrawCone, 11);
    Function_Register("d3d_draw_ellipsoid", F_DrawEllipsoid, 10);
    Function_Register("d3d_draw_wall", F_DrawWall, 9);
    Function_Register("d3d_draw_floor", F_DrawFloor, 9);
}

}  // namespace
}  // namespace d3d_shape_builtins

void D3D_RegisterShapeBuiltins() { d3d_shape_builtins::Register(); }
