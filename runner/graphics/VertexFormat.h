#pragma once
// Vertex layouts that scripts describe element by element.
//
// A format id carries bit 0x1000000 so that it can never be mistaken for the
// stride of a built-in layout. Ids count up from 0 and are never reused
// within a run; a deleted id simply stops being found.

#include <cstdint>
#include <vector>

inline constexpr int32_t VertexFormat_IdBit = 0x1000000;

// Element types; every one is made of 4-byte components.
enum VertexElementType : int32_t {
    VertexType_Float1 = 1,
    VertexType_Float2 = 2,
    VertexType_Float3 = 3,
    VertexType_Float4 = 4,
    VertexType_Colour = 5,  // four bytes R, G, B, A read as 0..1
    VertexType_UByte4 = 6,  // four bytes read as unsigned integers
};

// Usage codes 1..14.
enum VertexUsage : int32_t {
    VertexUsage_Position = 1,
    VertexUsage_Colour = 2,
    VertexUsage_Normal = 3,
    VertexUsage_TexCoord = 4,
    VertexUsage_BlendWeight = 5,
    VertexUsage_BlendIndices = 6,
    VertexUsage_PointSize = 7,
    VertexUsage_Tangent = 8,
    VertexUsage_Binormal = 9,
    VertexUsage_TessFactor = 10,
    VertexUsage_PositionT = 11,
    VertexUsage_Fog = 12,
    VertexUsage_Depth = 13,
    VertexUsage_Sample = 14,
};

struct VertexElement {
    uint32_t offset;  // byte offset inside the vertex
    int32_t type;     // VertexElementType
    int32_t usage;    // VertexUsage
    uint32_t bit;     // the builder's usage bit when the element was added
};

// What a shader input layout is made from: one per element.
struct VertexInputElement {
    int32_t usage;          // becomes a semantic name when a layout is made
    int32_t semanticIndex;  // count of earlier elements with the same usage
    int32_t type;           // the data format follows from the element type
    int32_t slot;           // always 0: one vertex stream
    uint32_t offset;
    bool perVertex;         // always true: no instanced data
};

struct VertexFormat {
    int32_t id = 0;
    std::vector<VertexElement> elements;
    std::vector<VertexInputElement> inputElements;
    uint32_t bits = 0;       // OR of the elements' usage bits
    uint32_t stride = 0;     // bytes per vertex
    uint32_t usageMask = 0;  // OR of 1 << usage; the draw path picks shaders by it
};

// Bytes of one element of the type; 0 for a type outside 1..6.
uint32_t VertexFormat_ElementSize(int32_t type);

// The record of an id, or null. Remembers the last record found.
VertexFormat* VertexFormat_Find(int32_t id);

// Appends an element at the current stride.
void VertexFormat_AddElement(VertexFormat& format, int32_t type, int32_t usage, uint32_t bit);

// Fills the input element descriptions from the elements.
void VertexFormat_BuildInputElements(VertexFormat& format);

// Reverses the byte order of every 4-byte component of `vertexCount`
// vertices starting at byte `start`, for data moving between buffers of
// another byte order. Without wrap only whole vertices inside the buffer are
// touched; with wrap (a ring buffer) positions continue at the buffer start
// and at most one buffer's worth of vertices is touched. Bad counts, offsets
// and sizes shrink the work to what fits; nothing is written outside
// `buffer[0 .. bufferSize)`.
void VertexFormat_ReverseElementBytes(const VertexFormat& format, uint8_t* buffer, int32_t vertexCount,
                                      int32_t start, int32_t bufferSize, bool wrap);

// The builder behind the vertex_format_* built-ins. One format can be under
// construction at a time.
enum class VertexFormatAdd { Added, NotStarted, TooManyElements };

// False when a format is already under construction.
bool VertexFormat_Begin();
bool VertexFormat_IsBuilding();
// The 33rd element has no usage bit left and is refused.
VertexFormatAdd VertexFormat_Add(int32_t type, int32_t usage);
// Finishes the format under construction and returns its id; -1 when none
// was begun.
int32_t VertexFormat_End();
// Flushes the batch and forgets the id; unknown ids change nothing.
void VertexFormat_Delete(int32_t id);
// Shut-down: flushes the batch, forgets every format and drops any format
// under construction.
void VertexFormat_DeleteAll();
