/*
 * Builds the GL programs the renderer draws with, and the vertex arrays that feed them. The four
 * built-in pairs all come from one vertex source and one fragment source, each pair specialised by
 * #define lines. Create links each pair's plain variant into column 0 of m_programs, and Program
 * links other switch combinations the first time they are asked for; a slot of 0 means "not
 * linked". Resolve turns a vertex format into a layout and a pair, and BindLayout caches one
 * vertex array per format. The game's programs are compiled, reflected into ShaderProgram and
 * given their changed and standard uniforms at each draw.
 */
#include "runner/graphics/gl/GLShaders.h"

#include "runner/core/Console.h"
#include "runner/graphics/Matrix.h"
#include "runner/graphics/ShaderProgram.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/graphics/gl/GLCheck.h"
#include "runner/graphics/gl/GLStateManager.h"

#include <epoxy/gl.h>

#include <cstring>
#include <string>

namespace {

// Every block is std140, so its member offsets match the structures GLStateManager uploads. With
// LIT, each of the 8 lights takes two vec4 entries: first the direction or the position, then the
// colour. That is why the loops read 2 * i and 2 * i + 1. A point light adds light only when its
// distance is above 0 and below the range in w. The lit sum, times the vertex colour plus ambient,
// is capped at 1 per channel. Fog is linear in view depth: with fogstart 10 and rcpfogrange 0.05,
// a depth of 20 gives 0.5.
const char kVertexSource[] = R"(
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec4 in_Colour;
layout(location = 2) in vec2 in_TexCoord;
layout(location = 3) in vec3 in_Normal;

layout(std140) uniform ModelViewProjectionConstantBuffer {
    mat4 worldmat;
    mat4 worldviewmat;
    mat4 worldviewprojmat;
};
layout(std140) uniform MaterialConstantBuffer {
    int lightingenable;
    int fogenable;
    float fogstart;
    float rcpfogrange;
};
#ifdef LIT
layout(std140) uniform LightingConstantBuffer {
    vec4 ambientcol;
    vec4 m_dirlights[16];    // direction, colour
    vec4 m_pointlights[16];  // position with range in w, colour
};
#endif

out vec4 v_Colour;
out vec2 v_TexCoord;
out float v_Fog;

#ifdef LIT
vec3 Light(vec3 colour)
{
    vec3 N = normalize(mat3(worldmat) * in_Normal);
    vec3 P = (worldmat * vec4(in_Position, 1.0)).xyz;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i)
        sum += max(dot(-N, m_dirlights[2 * i].xyz), 0.0) * m_dirlights[2 * i + 1].rgb;
    for (int i = 0; i < 8; ++i) {
        vec4 light = m_pointlights[2 * i];
        vec3 d = P - light.xyz;
        float dist = length(d);
        if (dist > 0.0 && dist < light.w)
            sum += max(dot(-N, d / dist), 0.0) * m_pointlights[2 * i + 1].rgb;
    }
    return min(sum * colour + ambientcol.rgb, vec3(1.0));
}
#endif

void main()
{
    vec4 p = vec4(in_Position, 1.0);
    gl_Position = worldviewprojmat * p;
    v_Colour = in_Colour;
#ifdef LIT
    v_Colour.rgb = Light(in_Colour.rgb);
#endif
    v_TexCoord = in_TexCoord;
#ifdef FOG
    v_Fog = ((worldviewmat * p).z - fogstart) * rcpfogrange;
#else
    v_Fog = 0.0;
#endif
}
)";

// The switches apply in order. WHITE replaces the interpolated colour with opaque white. TEXTURED
// multiplies in the texture on unit 0. ALPHA_TEST discards a pixel whose alpha is at or below the
// reference, so alpha 0.5 against a reference of 0.5 is dropped. FOG moves the colour toward the
// fog colour by v_Fog clamped to 0..1, so a fog value of 0 leaves it unchanged.
const char kFragmentSource[] = R"(
in vec4 v_Colour;
in vec2 v_TexCoord;
in float v_Fog;

layout(std140) uniform PixelConstantBuffer {
    int fogenable;
    float fogcolr, fogcolg, fogcolb;
    int alphatestenable;
    float alpharef;
} pixel;
uniform sampler2D simpleTexture;

out vec4 fragColour;

void main()
{
#ifdef WHITE
    vec4 colour = vec4(1.0);
#else
    vec4 colour = v_Colour;
#endif
#ifdef TEXTURED
    colour *= texture(simpleTexture, v_TexCoord);
#endif
#ifdef ALPHA_TEST
    if (pixel.alpharef >= colour.a)
        discard;
#endif
#ifdef FOG
    colour.rgb += clamp(v_Fog, 0.0, 1.0) * (vec3(pixel.fogcolr, pixel.fogcolg, pixel.fogcolb) - colour.rgb);
#endif
    fragColour = colour;
}
)";

struct PairDefinition {
    BuiltInShader shader;
    const char* defines;
};

// Create and Program find a pair's row by its shader value, so every BuiltInShader below
// BuiltInShader_Count needs one row here. Unlit and Textured compile the same text but are linked
// as separate programs.
const PairDefinition kPairs[] = {
    {BuiltInShader_Unlit, "#define TEXTURED\n"},
    {BuiltInShader_Lit, "#define TEXTURED\n#define LIT\n"},
    {BuiltInShader_Colour, ""},
    {BuiltInShader_Textured, "#define TEXTURED\n"},
};

struct BlockBinding {
    const char* name;
    uint32_t binding;
};

// Ties each named block to the binding point at which GLStateManager::EnsureObjects binds that
// block's buffer.
const BlockBinding kBlocks[] = {
    {"ModelViewProjectionConstantBuffer", SMBlock_Matrices},
    {"MaterialConstantBuffer", SMBlock_Fog},
    {"LightingConstantBuffer", SMBlock_Lights},
    {"PixelConstantBuffer", SMBlock_Pixel},
};

// Value-initialisation zeroes the component counts and flags. An offset of -1 marks an attribute
// absent, and BindLayout disables an absent attribute's array.
VertexLayout EmptyLayout(uint32_t stride)
{
    VertexLayout layout{};
    layout.stride = stride;
    for (int32_t& offset : layout.offset)
        offset = -1;
    return layout;
}

// A built-in stride's layout from the offsets of position, colour,
// texture coordinates and normal (-1: absent).
VertexLayout BuiltInLayout(uint32_t stride, int32_t position, int32_t colour, int32_t texCoord, int32_t normal)
{
    VertexLayout layout = EmptyLayout(stride);
    const int32_t offsets[4] = {position, colour, texCoord, normal};
    const int32_t components[4] = {3, 4, 2, 3};
    // Component counts are set even for absent attributes; only the offset decides whether
    // BindLayout enables one.
    for (int a = 0; a < 4; ++a) {
        layout.offset[a] = offsets[a];
        layout.components[a] = components[a];
    }
    layout.normalisedBytes[Attribute_Colour] = true;
    return layout;
}

// The built-in strides: 16 position, colour; 24 u, v, colour, position;
// 36 position, normal, colour, u, v.
const VertexLayout kBuiltInLayouts[] = {
    BuiltInLayout(16, 0, 12, -1, -1),
    BuiltInLayout(24, 12, 8, 0, -1),
    BuiltInLayout(36, 0, 24, 28, 12),
};

GLuint Compile(GLenum stage, const char* defines, const char* body)
{
    // GLSL needs the #version line first, so the defines follow it.
    const std::string source = std::string("#version 330 core\n") + defines + body;
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The log is cut to 1024 bytes. A failed stage is deleted and reported as 0, which Link
    // checks.
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        MainConsole->Output("Built-in shader failed to compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The switches of a variant, as preprocessor lines.
std::string VariantDefines(uint32_t variant)
{
    // For example, variant 3 yields the ALPHA_TEST and FOG lines.
    std::string defines;
    if (variant & ShaderVariant_AlphaTest)
        defines += "#define ALPHA_TEST\n";
    if (variant & ShaderVariant_Fog)
        defines += "#define FOG\n";
    if (variant & ShaderVariant_White)
        defines += "#define WHITE\n";
    return defines;
}

GLuint Link(const std::string& defines)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, defines.c_str(), kVertexSource);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, defines.c_str(), kFragmentSource);
    // glDeleteShader ignores 0, so this one cleanup covers either stage failing.
    if (vs == 0 || fs == 0) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        MainConsole->Output("Built-in shader failed to link: %s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    // A variant that does not declare a block has no index for it and is skipped, for example
    // LightingConstantBuffer without LIT.
    for (const BlockBinding& block : kBlocks) {
        const GLuint index = glGetUniformBlockIndex(program, block.name);
        if (index != GL_INVALID_INDEX)
            glUniformBlockBinding(program, index, block.binding);
    }
    // glUniform1i writes to the current program, so the program is bound while its sampler is set
    // to unit 0. It is unbound afterwards, so no program is in use when Link returns.
    glUseProgram(program);
    const GLint sampler = glGetUniformLocation(program, "simpleTexture");
    if (sampler >= 0)
        glUniform1i(sampler, 0);
    glUseProgram(0);
    return program;
}

// The built-in pair of a user format's usage mask (bit 1 << usage).
BuiltInShader ShaderForUsage(uint32_t usageMask, bool lighting)
{
    // The full pair needs every bit of 0x1E set in the mask, and Textured needs every bit of 0x16.
    // Extra bits do not prevent a match. The lighting flag matters only for the full pair, and any
    // other mask gets the colour pair.
    if ((usageMask & 0x1E) == 0x1E)
        return lighting ? BuiltInShader_Lit : BuiltInShader_Unlit;
    if ((usageMask & 0x16) == 0x16)
        return BuiltInShader_Textured;
    return BuiltInShader_Colour;
}

// Each element feeds the location of its usage and per-usage index.
bool LayoutOfUserFormat(const VertexFormat& format, VertexLayout& layout)
{
    layout = EmptyLayout(format.stride);
    for (const VertexInputElement& e : format.inputElements) {
        // A usage with no fixed location gives a negative value and is skipped. When two elements
        // share a location, the later one's values are kept.
        const int32_t location = ShaderAttribute_Location(e.usage, e.semanticIndex);
        if (location < 0)
            continue;
        layout.offset[location] = static_cast<int32_t>(e.offset);
        const bool bytes = e.type == VertexType_Colour || e.type == VertexType_UByte4;
        // The Colour and UByte4 types are four bytes; any other type's value is used directly as
        // its count of floats.
        layout.components[location] = bytes ? 4 : e.type;
        layout.normalisedBytes[location] = e.type == VertexType_Colour;
        // UByte4 is fed through glVertexAttribPointer without normalising, so the shader sees
        // float values from 0 to 255.
        layout.integerBytes[location] = e.type == VertexType_UByte4;
    }
    return format.stride > 0;
}

}  // namespace

bool GLShaders::Create()
{
    // Release comes first so that calling Create again does not leak the earlier programs.
    Release();
    for (const PairDefinition& pair : kPairs) {
        m_programs[pair.shader][0] = Link(pair.defines);
        // If one pair fails, every pair is released, so Ready returns false rather than reporting
        // a partly built set.
        if (m_programs[pair.shader][0] == 0) {
            Release();
            return false;
        }
    }
    return true;
}

uint32_t GLShaders::Program(BuiltInShader which, uint32_t variant)
{
    variant &= ShaderVariant_Count - 1;
    GLuint& program = m_programs[which][variant];
    // Variants are built only once the plain program exists, so before a successful Create this
    // returns 0.
    if (program == 0 && m_programs[which][0] != 0) {
        for (const PairDefinition& pair : kPairs)
            if (pair.shader == which)
                program = Link(pair.defines + VariantDefines(variant));
        // A variant the driver refuses draws without its switch rather
        // than not at all.
        if (program == 0)
            return m_programs[which][0];
    }
    return program;
}

void GLShaders::Release()
{
    // Zeroing every slot marks all variants unlinked, and Program builds none of them until Create
    // refills column 0.
    for (auto& variants : m_programs)
        for (GLuint& program : variants) {
            if (program != 0)
                glDeleteProgram(program);
            program = 0;
        }
    for (auto& entry : m_arrays)
        glDeleteVertexArrays(1, &entry.second.vao);
    m_arrays.clear();
}

bool GLShaders::Resolve(int32_t format, bool lighting, VertexLayout& layout, BuiltInShader& shader) const
{
    // A format carrying VertexFormat_IdBit is a user format id. Anything else is a byte stride
    // matched against kBuiltInLayouts: 24 picks the textured pair, 36 picks the lit or unlit pair
    // by the lighting flag, and a stride such as 20 fails.
    if (format & VertexFormat_IdBit) {
        const VertexFormat* user = VertexFormat_Find(format);
        if (user == nullptr || !LayoutOfUserFormat(*user, layout))
            return false;
        shader = ShaderForUsage(user->usageMask, lighting);
        return true;
    }
    for (const VertexLayout& builtIn : kBuiltInLayouts) {
        if (static_cast<int32_t>(builtIn.stride) != format)
            continue;
        layout = builtIn;
        shader = format == 16 ? BuiltInShader_Colour
               : format == 24 ? BuiltInShader_Textured
               : (lighting ? BuiltInShader_Lit : BuiltInShader_Unlit);
        return true;
    }
    return false;
}

void GLShaders::BindLayout(int32_t format, const VertexLayout& layout, uint32_t buffer)
{
    // One vertex array per format, created on first use; operator[] adds an entry whose vao is 0.
    VertexArray& array = m_arrays[format];
    if (array.vao == 0)
        glGenVertexArrays(1, &array.vao);
    glBindVertexArray(array.vao);
    // The attribute pointers are part of the vertex array's state, so if the array already refers
    // to this buffer, binding it is enough. The layout is not compared, so a format must always
    // come with the same layout.
    if (array.buffer == buffer)
        return;
    array.buffer = buffer;
    // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the time of
    // the call, so the buffer is bound first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (uint32_t a = 0; a < Attribute_Count; ++a) {
        if (layout.offset[a] < 0) {
            glDisableVertexAttribArray(a);
            continue;
        }
        const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(layout.offset[a]));
        const bool bytes = layout.normalisedBytes[a] || layout.integerBytes[a];
        glVertexAttribPointer(a, layout.components[a], bytes ? GL_UNSIGNED_BYTE : GL_FLOAT,
                              layout.normalisedBytes[a] ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(layout.stride),
                              offset);
        glEnableVertexAttribArray(a);
    }
    Display_CheckGL("glVertexAttribPointer", __FILE__, __LINE__);
}

void GLShaders::ForgetBuffer(uint32_t buffer)
{
    // Clearing the record makes the next BindLayout set the pointers again, even if GL hands the
    // same name out for a new buffer.
    for (auto& entry : m_arrays)
        if (entry.second.buffer == buffer)
            entry.second.buffer = 0;
}

namespace {

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminator. At least one byte is allocated so that an empty
    // log still holds a terminator, and the resize drops the trailing zero.
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

GLuint CompileUser(GLenum stage, const char* source, std::string* log)
{
    // The game's source is passed in unchanged, with no version line or defines added.
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    *log = ShaderLog(shader);
    // An empty log is replaced so the caller always has a message.
    if (log->empty())
        *log = "The shader did not compile";
    glDeleteShader(shader);
    return 0;
}

struct UniformShape {
    GLenum type;
    ShaderUniformKind kind;
    int32_t columns, rows;
};

// Bool types are treated as ints. ReflectUniforms does not record a type that is in neither this
// table nor IsSampler's list.
const UniformShape kShapes[] = {
    {GL_FLOAT, UniformKind_Float, 1, 1},      {GL_FLOAT_VEC2, UniformKind_Float, 2, 1},
    {GL_FLOAT_VEC3, UniformKind_Float, 3, 1}, {GL_FLOAT_VEC4, UniformKind_Float, 4, 1},
    {GL_INT, UniformKind_Int, 1, 1},          {GL_INT_VEC2, UniformKind_Int, 2, 1},
    {GL_INT_VEC3, UniformKind_Int, 3, 1},     {GL_INT_VEC4, UniformKind_Int, 4, 1},
    {GL_BOOL, UniformKind_Int, 1, 1},         {GL_BOOL_VEC2, UniformKind_Int, 2, 1},
    {GL_BOOL_VEC3, UniformKind_Int, 3, 1},    {GL_BOOL_VEC4, UniformKind_Int, 4, 1},
    {GL_FLOAT_MAT2, UniformKind_Matrix, 2, 2}, {GL_FLOAT_MAT3, UniformKind_Matrix, 3, 3},
    {GL_FLOAT_MAT4, UniformKind_Matrix, 4, 4},
};

bool IsSampler(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_SHADOW: case GL_SAMPLER_2D_ARRAY: case GL_SAMPLER_2D_RECT:
    case GL_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_2D:
        return true;
    default:
        return false;
    }
}

// Uniforms outside blocks, in reflection order; samplers apart.
void ReflectUniforms(GLuint id, ShaderProgram& program)
{
    GLint count = 0, longest = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(id, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The reported maximum length counts the terminator. The extra byte is a margin, and at least
    // one byte is kept when GL reports 0.
    std::string name(static_cast<size_t>(longest > 0 ? longest : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        const GLuint index = static_cast<GLuint>(i);
        GLint block = -1;
        glGetActiveUniformsiv(id, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
        // Members of uniform blocks are skipped, since they are fed through buffers rather than
        // glUniform.
        if (block != -1)
            continue;
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, index, static_cast<GLsizei>(name.size()), &length, &size, &type, name.data());
        std::string reflected(name.data(), static_cast<size_t>(length));
        // The location is looked up with the full reported name, before any [0] is cut off.
        const GLint location = glGetUniformLocation(id, reflected.c_str());
        // GL reports arrays as name[0]. The suffix is removed so scripts find an array by its
        // plain name: "lights[0]" becomes "lights".
        const bool isArray = reflected.size() > 3 && reflected.compare(reflected.size() - 3, 3, "[0]") == 0;
        if (isArray)
            reflected.resize(reflected.size() - 3);
        if (IsSampler(type)) {
            // Samplers go to a separate list with unit -1. CreateUserProgram sets only the units
            // that are 0 or more.
            program.samplers.push_back({reflected, location, -1});
            continue;
        }
        for (const UniformShape& shape : kShapes)
            if (shape.type == type) {
                ShaderUniform u;
                u.name = reflected;
                u.location = location;
                u.kind = shape.kind;
                u.columns = shape.columns;
                u.rows = shape.rows;
                u.elements = size > 0 ? size : 1;
                u.isArray = isArray;
                program.uniforms.push_back(u);
            }
    }
}

void ReflectAttributes(GLuint id, ShaderProgram& program)
{
    GLint count = 0, longest = 0;
    glGetProgramiv(id, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(id, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    std::string name(static_cast<size_t>(longest > 0 ? longest : 1) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(id, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &size, &type,
                          name.data());
        const GLint location = glGetAttribLocation(id, name.c_str());
        if (location >= 0)  // built-in inputs such as gl_VertexID have none
            program.attributes.push_back(location);
    }
}

void UploadUniform(const ShaderUniform& u, const uint8_t* shadow)
{
    // The same shadow bytes are read as floats or as ints, depending on the uniform's kind, and
    // count uploads every element of an array in one call.
    const void* data = shadow + u.offset;
    const auto* f = static_cast<const GLfloat*>(data);
    const auto* n = static_cast<const GLint*>(data);
    const GLsizei count = u.elements;
    if (u.kind == UniformKind_Matrix) {
        // Matrices are uploaded untransposed. A column count other than 2 or 3 is taken as 4, as
        // in the vector cases.
        if (u.columns == 2) glUniformMatrix2fv(u.location, count, GL_FALSE, f);
        else if (u.columns == 3) glUniformMatrix3fv(u.location, count, GL_FALSE, f);
        else glUniformMatrix4fv(u.location, count, GL_FALSE, f);
        return;
    }
    if (u.kind == UniformKind_Int) {
        switch (u.columns) {
        case 1: glUniform1iv(u.location, count, n); break;
        case 2: glUniform2iv(u.location, count, n); break;
        case 3: glUniform3iv(u.location, count, n); break;
        default: glUniform4iv(u.location, count, n); break;
        }
        return;
    }
    switch (u.columns) {
    case 1: glUniform1fv(u.location, count, f); break;
    case 2: glUniform2fv(u.location, count, f); break;
    case 3: glUniform3fv(u.location, count, f); break;
    default: glUniform4fv(u.location, count, f); break;
    }
}

// A standard uniform of the program, when it has one of the expected kind.
const ShaderUniform* Standard(const ShaderProgram& program, const char* name, ShaderUniformKind kind)
{
    // A uniform with a standard name but a different kind gives null, so the engine leaves it to
    // scripts.
    const int32_t index = ShaderProgram_FindUniform(program, name);
    if (index < 0 || program.uniforms[static_cast<size_t>(index)].kind != kind)
        return nullptr;
    return &program.uniforms[static_cast<size_t>(index)];
}

}  // namespace

bool GLShaders::CreateUserProgram(ShaderProgram& program, const char* vertex, const char* fragment)
{
    // logStage 0 marks a vertex-stage or link failure, and 1 marks a fragment-stage failure.
    GLuint vs = CompileUser(GL_VERTEX_SHADER, vertex, &program.log);
    if (vs == 0) {
        program.logStage = 0;
        return false;
    }
    GLuint fs = CompileUser(GL_FRAGMENT_SHADER, fragment, &program.log);
    if (fs == 0) {
        glDeleteShader(vs);
        program.logStage = 1;
        return false;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    // Attribute locations take effect only at link time, so they are bound before glLinkProgram.
    // This gives every program the locations that BindLayout feeds.
    for (int32_t location = 0; location < ShaderAttribute_Count; ++location)
        glBindAttribLocation(id, static_cast<GLuint>(location), ShaderAttributes[location].name);
    glLinkProgram(id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        program.log = ProgramLog(id);
        if (program.log.empty())
            program.log = "The shader did not link";
        program.logStage = 0;
        glDeleteProgram(id);
        return false;
    }
    program.deviceProgram = id;
    ReflectUniforms(id, program);
    ReflectAttributes(id, program);
    ShaderProgram_Layout(program);
    // glUniform1i writes to the current program, so the program is bound while the sampler units
    // are set. It is unbound afterwards.
    glUseProgram(id);
    for (const ShaderSampler& s : program.samplers)
        if (s.unit >= 0)
            glUniform1i(s.location, s.unit);
    glUseProgram(0);
    Display_CheckGL("CreateUserProgram", __FILE__, __LINE__);
    return true;
}

void GLShaders::ReleaseUserProgram(ShaderProgram& program)
{
    if (program.deviceProgram != 0)
        glDeleteProgram(program.deviceProgram);
    program.deviceProgram = 0;
}

void GLShaders::UploadUserUniforms(ShaderProgram& program, const StateManagerValues& values, bool flipY)
{
    // The program-level flag skips the walk when scripts changed nothing. Each uniform that is
    // uploaded has its flag cleared.
    if (program.dirty) {
        for (ShaderUniform& u : program.uniforms)
            if (u.dirty) {
                UploadUniform(u, program.shadow.data());
                u.dirty = false;
            }
        program.dirty = false;
    }
    // The standard uniforms are sent on every call, whatever the flags say, since they follow the
    // engine's state.
    if (const ShaderUniform* u = Standard(program, "kw_Matrices", UniformKind_Matrix)) {
        Matrix4x4 matrices[5];
        GL_MatricesForUpload(matrices, flipY);
        // At most the 5 prepared matrices are sent, or fewer if the uniform's array is shorter.
        glUniformMatrix4fv(u->location, u->elements < 5 ? u->elements : 5, GL_FALSE, matrices[0].m);
    }
    if (const ShaderUniform* u = Standard(program, "kw_AmbientColour", UniformKind_Float))
        glUniform4fv(u->location, 1, values.ambient);
    if (const ShaderUniform* u = Standard(program, "kw_LightingEnabled", UniformKind_Int))
        glUniform1i(u->location, values.lighting ? 1 : 0);
    // The arrays are zero-filled, so each light writes its position into only one of the first
    // two. A point light fills posRange and leaves its direction at zero; a directional light does
    // the reverse. A disabled light keeps its position but gets zero colour.
    float direction[StateManager_Lights][4] = {}, posRange[StateManager_Lights][4] = {},
          colour[StateManager_Lights][4] = {};
    for (int i = 0; i < StateManager_Lights; ++i) {
        const auto& light = values.lights[i];
        std::memcpy(light.point ? posRange[i] : direction[i], light.position, sizeof direction[i]);
        for (int c = 0; c < 4; ++c)
            colour[i][c] = light.enabled ? light.colour[c] : 0.0f;
    }
    struct LightArray {
        const char* name;
        const float* data;
    } arrays[] = {{"kw_Lights_Direction", direction[0]}, {"kw_Lights_PosRange", posRange[0]},
                  {"kw_Lights_Colour", colour[0]}};
    // Only vec4 arrays are fed, with the count clamped to StateManager_Lights elements.
    for (const LightArray& a : arrays)
        if (const ShaderUniform* u = Standard(program, a.name, UniformKind_Float))
            if (u->columns == 4)
                glUniform4fv(u->location, u->elements < StateManager_Lights ? u->elements : StateManager_Lights, a.data);
}
