#include "runner/graphics/gl/GLShaders.h"

#include "runner/core/Console.h"
#include "runner/graphics/VertexFormat.h"
#include "runner/graphics/gl/GLCheck.h"
#include "runner/graphics/gl/GLStateManager.h"

#include <epoxy/gl.h>

#include <string>

namespace {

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
    vec4 colour = v_Colour;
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

const BlockBinding kBlocks[] = {
    {"ModelViewProjectionConstantBuffer", SMBlock_Matrices},
    {"MaterialConstantBuffer", SMBlock_Fog},
    {"LightingConstantBuffer", SMBlock_Lights},
    {"PixelConstantBuffer", SMBlock_Pixel},
};

// The built-in strides: 16 position, colour; 24 u, v, colour, position;
// 36 position, normal, colour, u, v.
const VertexLayout kBuiltInLayouts[] = {
    {16, {0, 12, -1, -1}, {3, 4, 0, 0}, {false, true, false, false}, {}},
    {24, {12, 8, 0, -1}, {3, 4, 2, 0}, {false, true, false, false}, {}},
    {36, {0, 24, 28, 12}, {3, 4, 2, 3}, {false, true, false, false}, {}},
};

GLuint Compile(GLenum stage, const char* defines, const char* body)
{
    const std::string source = std::string("#version 330 core\n") + defines + body;
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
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
    std::string defines;
    if (variant & ShaderVariant_AlphaTest)
        defines += "#define ALPHA_TEST\n";
    if (variant & ShaderVariant_Fog)
        defines += "#define FOG\n";
    return defines;
}

GLuint Link(const std::string& defines)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, defines.c_str(), kVertexSource);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, defines.c_str(), kFragmentSource);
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
    for (const BlockBinding& block : kBlocks) {
        const GLuint index = glGetUniformBlockIndex(program, block.name);
        if (index != GL_INVALID_INDEX)
            glUniformBlockBinding(program, index, block.binding);
    }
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
    if ((usageMask & 0x1E) == 0x1E)
        return lighting ? BuiltInShader_Lit : BuiltInShader_Unlit;
    if ((usageMask & 0x16) == 0x16)
        return BuiltInShader_Textured;
    return BuiltInShader_Colour;
}

bool LayoutOfUserFormat(const VertexFormat& format, VertexLayout& layout)
{
    layout = VertexLayout{format.stride, {-1, -1, -1, -1}, {}, {}, {}};
    struct UsageSlot {
        int32_t usage;
        uint32_t attribute;
    };
    static const UsageSlot kSlots[] = {{VertexUsage_Position, Attribute_Position},
                                       {VertexUsage_Colour, Attribute_Colour},
                                       {VertexUsage_TexCoord, Attribute_TexCoord},
                                       {VertexUsage_Normal, Attribute_Normal}};
    for (const VertexElement& e : format.elements)
        for (const UsageSlot& slot : kSlots) {
            if (e.usage != slot.usage || layout.offset[slot.attribute] >= 0)
                continue;
            layout.offset[slot.attribute] = static_cast<int32_t>(e.offset);
            const bool bytes = e.type == VertexType_Colour || e.type == VertexType_UByte4;
            layout.components[slot.attribute] = bytes ? 4 : e.type;
            layout.normalisedBytes[slot.attribute] = e.type == VertexType_Colour;
            layout.integerBytes[slot.attribute] = e.type == VertexType_UByte4;
        }
    return format.stride > 0;
}

}  // namespace

bool GLShaders::Create()
{
    Release();
    for (const PairDefinition& pair : kPairs) {
        m_programs[pair.shader][0] = Link(pair.defines);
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
    VertexArray& array = m_arrays[format];
    if (array.vao == 0)
        glGenVertexArrays(1, &array.vao);
    glBindVertexArray(array.vao);
    if (array.buffer == buffer)
        return;
    array.buffer = buffer;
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
    for (auto& entry : m_arrays)
        if (entry.second.buffer == buffer)
            entry.second.buffer = 0;
}
