// The OpenGL 1.1 and GLU calls the module and the kit make, over WebGL 2:
// the matrix stacks, one positional light with colour-material tracking,
// texturing with the default modulating environment and eye-linear
// texture-coordinate generation from the initial planes, client arrays drawn
// with glDrawElements, glBegin … glEnd, and the attributes a frame-rate
// overlay saves. Only these: a call outside them is not drawn as desktop
// OpenGL would draw it.
//
// A draw from client arrays copies the vertices its indices reach once, to
// an aligned layout (the hand's vertices are 35 bytes apart, which WebGL
// refuses); the indices go to a buffer of their own once and are compared
// with that copy at each draw, so that a buffer is never drawn with indices
// that have since changed. One shader program per combination of the
// switches that change the shading, each built the first time it is drawn
// with.
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

// WebGL 2 itself, under the names the compiler's library gives it beside
// the usual ones, which the functions below take for themselves.
extern "C" {
void emscripten_glEnable(GLenum cap);
void emscripten_glDisable(GLenum cap);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void emscripten_glClearDepthf(GLfloat depth);
void emscripten_glBindTexture(GLenum target, GLuint texture);
void emscripten_glDeleteTextures(GLsizei n, const GLuint* textures);
void emscripten_glTexParameteri(GLenum target, GLenum pname, GLint param);
void emscripten_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void* pixels);
void emscripten_glGenBuffers(GLsizei n, GLuint* buffers);
void emscripten_glDeleteBuffers(GLsizei n, const GLuint* buffers);
void emscripten_glBindBuffer(GLenum target, GLuint buffer);
void emscripten_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void emscripten_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                      const void* pointer);
void emscripten_glEnableVertexAttribArray(GLuint index);
void emscripten_glDisableVertexAttribArray(GLuint index);
void emscripten_glVertexAttrib2f(GLuint index, GLfloat x, GLfloat y);
void emscripten_glVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z);
void emscripten_glVertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void emscripten_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
GLuint emscripten_glCreateShader(GLenum type);
void emscripten_glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths);
void emscripten_glCompileShader(GLuint shader);
void emscripten_glGetShaderiv(GLuint shader, GLenum pname, GLint* params);
void emscripten_glGetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* log);
GLuint emscripten_glCreateProgram();
void emscripten_glAttachShader(GLuint program, GLuint shader);
void emscripten_glDeleteShader(GLuint shader);
void emscripten_glBindAttribLocation(GLuint program, GLuint index, const GLchar* name);
void emscripten_glLinkProgram(GLuint program);
void emscripten_glGetProgramiv(GLuint program, GLenum pname, GLint* params);
void emscripten_glGetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* log);
void emscripten_glUseProgram(GLuint program);
GLint emscripten_glGetUniformLocation(GLuint program, const GLchar* name);
void emscripten_glUniform1i(GLint location, GLint value);
void emscripten_glUniform1f(GLint location, GLfloat value);
void emscripten_glUniform4fv(GLint location, GLsizei count, const GLfloat* value);
void emscripten_glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
void emscripten_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
}

namespace {

// ---- State ----

// Column-major, as OpenGL keeps them.
struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix product;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            product.m[column * 4 + row] = sum;
        }
    return product;
}

struct Colour {
    float c[4];
};

// A client array: where its first element is and how far apart they are.
struct ClientArray {
    bool enabled = false;
    const uint8_t* pointer = nullptr;
    GLsizei stride = 0;
};

// Attribute locations, the same in every program.
enum Attribute : GLuint { POSITION_ATTRIBUTE, NORMAL_ATTRIBUTE, TEX_COORD_ATTRIBUTE, COLOUR_ATTRIBUTE };

// The switches that choose a program, as bits of its key.
enum ProgramBit : unsigned {
    LIGHTING_BIT = 1,
    TEXTURE_BIT = 2,
    TEX_GEN_S_BIT = 4,
    TEX_GEN_T_BIT = 8,
    AMBIENT_TRACKS_COLOUR_BIT = 16,
    DIFFUSE_TRACKS_COLOUR_BIT = 32,
    PROGRAM_KEYS = 64,
};

struct Program {
    GLuint name = 0;
    GLint modelViewProjection = -1, modelView = -1, normalMatrix = -1, normalize = -1, light0 = -1,
          lightPosition = -1, lightAmbient = -1, lightDiffuse = -1, sceneAmbient = -1, materialAmbient = -1,
          materialDiffuse = -1, materialEmission = -1;
    bool lit = false;
    // The versions of the state its uniforms were last set from: unchanged
    // state is not sent again.
    uint32_t matrixVersion = 0, lightingVersion = 0, materialVersion = 0;
};

// The matrices as the programs take them, made when a draw follows a change.
struct Uniforms {
    Matrix modelViewProjection;
    Matrix modelView;
    float normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// The buffers of an index array drawn before (in the module, one group of a
// hand): the indices and a copy of them as uploaded, the vertices they reach,
// and a vertex buffer of its own that each draw fills again, so that no
// buffer the previous draws still read is written.
struct DrawBuffers {
    GLuint indexBuffer = 0;
    GLuint vertexBuffer = 0;
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
};

// The immediate-mode vertex: position, normal, texture coordinate, colour.
constexpr int IMMEDIATE_FLOATS = 12;
// The aligned vertex a client-array draw copies to: position, normal and
// texture coordinate.
constexpr int PACKED_FLOATS = 8;

enum Layout { NO_LAYOUT, PACKED_LAYOUT, IMMEDIATE_LAYOUT };

struct SavedAttributes {
    bool lighting, light0, colourMaterial, texture2d, texGenS, texGenT, normalize, blend, cullFace, depthTest,
        scissorTest, stencilTest;
    GLint viewport[4];
    GLint scissor[4];
    GLboolean colourMask[4];
    Colour colour;
};

struct GlState {
    // The matrix stacks: the top of each is the current matrix.
    std::vector<Matrix> modelView{Matrix{}};
    std::vector<Matrix> projection{Matrix{}};
    std::vector<Matrix>* current = &modelView;
    bool matricesChanged = true;

    // Switches kept here rather than in WebGL, which has none of them.
    bool lighting = false, light0 = false, colourMaterial = false, texture2d = false, texGenS = false,
         texGenT = false, normalize = false;
    // Those WebGL has, kept too for glPushAttrib.
    bool blend = false, cullFace = false, depthTest = false, scissorTest = false, stencilTest = false;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissor[4] = {0, 0, 0, 0};
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLenum colourMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    GLuint boundTexture = 0;

    // Lighting, at OpenGL's initial values; the light's position in eye
    // coordinates.
    Colour lightAmbient{{0, 0, 0, 1}};
    Colour lightDiffuse{{1, 1, 1, 1}};
    Colour lightPosition{{0, 0, 1, 0}};
    Colour sceneAmbient{{0.2f, 0.2f, 0.2f, 1}};
    Colour materialAmbient{{0.2f, 0.2f, 0.2f, 1}};
    Colour materialDiffuse{{0.8f, 0.8f, 0.8f, 1}};
    Colour materialEmission{{0, 0, 0, 1}};
    // Counts of the changes to the light and switches, and to the material.
    uint32_t matrixVersion = 1, lightingVersion = 1, materialVersion = 1;

    // The current vertex attributes.
    Colour colour{{1, 1, 1, 1}};
    float normal[3] = {0, 0, 1};
    float texCoord[2] = {0, 0};

    ClientArray vertexArray, normalArray, texCoordArray;

    // Between glBegin and glEnd: the primitive and its vertices so far.
    bool inPrimitive = false;
    GLenum primitive = 0;
    std::vector<float> immediate;
    std::vector<float> triangles;

    std::vector<SavedAttributes> attributeStack;

    Program programs[PROGRAM_KEYS];
    Program* program = nullptr;
    Uniforms uniforms;

    // The buffers, kept from frame to frame.
    GLuint immediateBuffer = 0;
    Layout layout = NO_LAYOUT;
    GLuint layoutBuffer = 0;
    bool arrayEnabled[4] = {false, false, false, false};
    std::unordered_map<const void*, DrawBuffers> drawBuffers;
    std::vector<float> packed;
};

GlState Gl;

// ---- Programs ----

constexpr char VERTEX_SHADER[] = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_texCoord;
in vec4 a_colour;
uniform mat4 u_modelViewProjection;
uniform mat4 u_modelView;
uniform mat3 u_normalMatrix;
uniform bool u_normalize;
uniform bool u_light0;
uniform vec4 u_lightPosition;
uniform vec4 u_lightAmbient;
uniform vec4 u_lightDiffuse;
uniform vec4 u_sceneAmbient;
uniform vec4 u_materialAmbient;
uniform vec4 u_materialDiffuse;
uniform vec4 u_materialEmission;
out vec4 v_colour;
out vec2 v_texCoord;
void main() {
    vec4 eye = u_modelView * vec4(a_position, 1.0);
    gl_Position = u_modelViewProjection * vec4(a_position, 1.0);
#ifdef LIGHTING
#ifdef AMBIENT_TRACKS_COLOUR
    vec4 ambient = a_colour;
#else
    vec4 ambient = u_materialAmbient;
#endif
#ifdef DIFFUSE_TRACKS_COLOUR
    vec4 diffuse = a_colour;
#else
    vec4 diffuse = u_materialDiffuse;
#endif
    // The material's specular colour stays OpenGL's initial black, so the
    // light's specular term is always nothing.
    vec3 lit = u_materialEmission.rgb + ambient.rgb * u_sceneAmbient.rgb;
    if (u_light0) {
        vec3 normal = u_normalMatrix * a_normal;
        if (u_normalize)
            normal = normalize(normal);
        vec3 toLight = u_lightPosition.w == 0.0 ? u_lightPosition.xyz
                                                : u_lightPosition.xyz / u_lightPosition.w - eye.xyz / eye.w;
        toLight = normalize(toLight);
        lit += ambient.rgb * u_lightAmbient.rgb + max(dot(normal, toLight), 0.0) * diffuse.rgb * u_lightDiffuse.rgb;
    }
    v_colour = vec4(clamp(lit, 0.0, 1.0), clamp(diffuse.a, 0.0, 1.0));
#else
    v_colour = a_colour;
#endif
    v_texCoord = a_texCoord;
    // Eye-linear generation from the initial planes: s = x and t = y in
    // eye coordinates.
#ifdef TEX_GEN_S
    v_texCoord.s = eye.x;
#endif
#ifdef TEX_GEN_T
    v_texCoord.t = eye.y;
#endif
}
)";

constexpr char FRAGMENT_SHADER[] = R"(
in vec4 v_colour;
in vec2 v_texCoord;
uniform sampler2D u_texture;
out vec4 fragColour;
void main() {
#ifdef TEXTURE
    fragColour = v_colour * texture(u_texture, v_texCoord);
#else
    fragColour = v_colour;
#endif
}
)";

GLuint CompileShader(GLenum type, const std::string& defines, const char* body)
{
    const std::string source = "#version 300 es\nprecision highp float;\n" + defines + body;
    const GLchar* text = source.c_str();
    const GLuint shader = emscripten_glCreateShader(type);
    emscripten_glShaderSource(shader, 1, &text, nullptr);
    emscripten_glCompileShader(shader);
    GLint compiled = GL_FALSE;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char log[1024] = "";
        emscripten_glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        emscripten_log(EM_LOG_ERROR, "knucklebrawl: a shader did not compile: %s", log);
    }
    return shader;
}

void BuildProgram(Program* program, unsigned key)
{
    std::string defines;
    const struct {
        unsigned bit;
        const char* name;
    } switches[] = {{LIGHTING_BIT, "LIGHTING"},
                    {TEXTURE_BIT, "TEXTURE"},
                    {TEX_GEN_S_BIT, "TEX_GEN_S"},
                    {TEX_GEN_T_BIT, "TEX_GEN_T"},
                    {AMBIENT_TRACKS_COLOUR_BIT, "AMBIENT_TRACKS_COLOUR"},
                    {DIFFUSE_TRACKS_COLOUR_BIT, "DIFFUSE_TRACKS_COLOUR"}};
    for (const auto& entry : switches)
        if (key & entry.bit)
            defines += std::string("#define ") + entry.name + "\n";
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, defines, VERTEX_SHADER);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, defines, FRAGMENT_SHADER);
    const GLuint name = emscripten_glCreateProgram();
    emscripten_glAttachShader(name, vertex);
    emscripten_glAttachShader(name, fragment);
    emscripten_glBindAttribLocation(name, POSITION_ATTRIBUTE, "a_position");
    emscripten_glBindAttribLocation(name, NORMAL_ATTRIBUTE, "a_normal");
    emscripten_glBindAttribLocation(name, TEX_COORD_ATTRIBUTE, "a_texCoord");
    emscripten_glBindAttribLocation(name, COLOUR_ATTRIBUTE, "a_colour");
    emscripten_glLinkProgram(name);
    emscripten_glDeleteShader(vertex);
    emscripten_glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    emscripten_glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = "";
        emscripten_glGetProgramInfoLog(name, sizeof log, nullptr, log);
        emscripten_log(EM_LOG_ERROR, "knucklebrawl: a shader program did not link: %s", log);
    }
    program->name = name;
    program->lit = (key & LIGHTING_BIT) != 0;
    program->modelViewProjection = emscripten_glGetUniformLocation(name, "u_modelViewProjection");
    program->modelView = emscripten_glGetUniformLocation(name, "u_modelView");
    program->normalMatrix = emscripten_glGetUniformLocation(name, "u_normalMatrix");
    program->normalize = emscripten_glGetUniformLocation(name, "u_normalize");
    program->light0 = emscripten_glGetUniformLocation(name, "u_light0");
    program->lightPosition = emscripten_glGetUniformLocation(name, "u_lightPosition");
    program->lightAmbient = emscripten_glGetUniformLocation(name, "u_lightAmbient");
    program->lightDiffuse = emscripten_glGetUniformLocation(name, "u_lightDiffuse");
    program->sceneAmbient = emscripten_glGetUniformLocation(name, "u_sceneAmbient");
    program->materialAmbient = emscripten_glGetUniformLocation(name, "u_materialAmbient");
    program->materialDiffuse = emscripten_glGetUniformLocation(name, "u_materialDiffuse");
    program->materialEmission = emscripten_glGetUniformLocation(name, "u_materialEmission");
    emscripten_glUseProgram(name);
    emscripten_glUniform1i(emscripten_glGetUniformLocation(name, "u_texture"), 0);
}

// The normal matrix: the inverse transpose of the modelview's upper 3 × 3,
// as the cofactors over the determinant.
void UpdateNormalMatrix(const Matrix& modelView, float* normal)
{
    auto at = [&](int row, int column) { return modelView.m[column * 4 + row]; };
    float cofactor[3][3];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
            cofactor[row][column] = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
        }
    const float determinant = at(0, 0) * cofactor[0][0] + at(0, 1) * cofactor[0][1] + at(0, 2) * cofactor[0][2];
    const float scale = determinant != 0.0f ? 1.0f / determinant : 0.0f;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            normal[column * 3 + row] = cofactor[row][column] * scale;
}

// Which of the material's colours glColorMaterial's mode has follow the
// current colour.
bool AmbientTracksColour()
{
    return Gl.colourMaterialMode == GL_AMBIENT || Gl.colourMaterialMode == GL_AMBIENT_AND_DIFFUSE;
}

bool DiffuseTracksColour()
{
    return Gl.colourMaterialMode == GL_DIFFUSE || Gl.colourMaterialMode == GL_AMBIENT_AND_DIFFUSE;
}

unsigned ProgramKey()
{
    unsigned key = 0;
    if (Gl.lighting) {
        key |= LIGHTING_BIT;
        if (Gl.colourMaterial) {
            if (AmbientTracksColour())
                key |= AMBIENT_TRACKS_COLOUR_BIT;
            if (DiffuseTracksColour())
                key |= DIFFUSE_TRACKS_COLOUR_BIT;
        }
    }
    // Texture name 0 has no image: desktop OpenGL draws untextured.
    if (Gl.texture2d && Gl.boundTexture != 0) {
        key |= TEXTURE_BIT;
        if (Gl.texGenS)
            key |= TEX_GEN_S_BIT;
        if (Gl.texGenT)
            key |= TEX_GEN_T_BIT;
    }
    return key;
}

// Makes the program for the current state current, its uniforms up to date.
void PrepareProgram()
{
    const unsigned key = ProgramKey();
    Program& program = Gl.programs[key];
    if (!program.name)
        BuildProgram(&program, key);
    if (Gl.program != &program) {
        emscripten_glUseProgram(program.name);
        Gl.program = &program;
    }
    if (Gl.matricesChanged) {
        Gl.uniforms.modelView = Gl.modelView.back();
        Gl.uniforms.modelViewProjection = Multiply(Gl.projection.back(), Gl.modelView.back());
        UpdateNormalMatrix(Gl.uniforms.modelView, Gl.uniforms.normalMatrix);
        ++Gl.matrixVersion;
        Gl.matricesChanged = false;
    }
    if (program.matrixVersion != Gl.matrixVersion) {
        program.matrixVersion = Gl.matrixVersion;
        emscripten_glUniformMatrix4fv(program.modelViewProjection, 1, GL_FALSE, Gl.uniforms.modelViewProjection.m);
        emscripten_glUniformMatrix4fv(program.modelView, 1, GL_FALSE, Gl.uniforms.modelView.m);
        if (program.lit)
            emscripten_glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, Gl.uniforms.normalMatrix);
    }
    if (!program.lit)
        return;
    if (program.lightingVersion != Gl.lightingVersion) {
        program.lightingVersion = Gl.lightingVersion;
        emscripten_glUniform1i(program.normalize, Gl.normalize);
        emscripten_glUniform1i(program.light0, Gl.light0);
        emscripten_glUniform4fv(program.lightPosition, 1, Gl.lightPosition.c);
        emscripten_glUniform4fv(program.lightAmbient, 1, Gl.lightAmbient.c);
        emscripten_glUniform4fv(program.lightDiffuse, 1, Gl.lightDiffuse.c);
        emscripten_glUniform4fv(program.sceneAmbient, 1, Gl.sceneAmbient.c);
    }
    // A material that tracks the colour takes it from the colour attribute.
    if (program.materialVersion != Gl.materialVersion) {
        program.materialVersion = Gl.materialVersion;
        if (program.materialAmbient >= 0)
            emscripten_glUniform4fv(program.materialAmbient, 1, Gl.materialAmbient.c);
        if (program.materialDiffuse >= 0)
            emscripten_glUniform4fv(program.materialDiffuse, 1, Gl.materialDiffuse.c);
        emscripten_glUniform4fv(program.materialEmission, 1, Gl.materialEmission.c);
    }
}

// ---- Vertex layouts ----

void EnableArray(GLuint attribute, bool on)
{
    if (Gl.arrayEnabled[attribute] == on)
        return;
    Gl.arrayEnabled[attribute] = on;
    (on ? emscripten_glEnableVertexAttribArray : emscripten_glDisableVertexAttribArray)(attribute);
}

// Points the attributes at the buffer, laid out as given.
void UseLayout(Layout layout, GLuint buffer)
{
    if (Gl.layout == layout && Gl.layoutBuffer == buffer)
        return;
    Gl.layout = layout;
    Gl.layoutBuffer = buffer;
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Both begin with position, normal and texture coordinate; only the
    // immediate vertex carries its colour.
    const bool coloured = layout == IMMEDIATE_LAYOUT;
    const GLsizei stride = (coloured ? IMMEDIATE_FLOATS : PACKED_FLOATS) * sizeof(float);
    const auto at = [](int floats) { return reinterpret_cast<const void*>(floats * sizeof(float)); };
    emscripten_glVertexAttribPointer(POSITION_ATTRIBUTE, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    emscripten_glVertexAttribPointer(NORMAL_ATTRIBUTE, 3, GL_FLOAT, GL_FALSE, stride, at(3));
    emscripten_glVertexAttribPointer(TEX_COORD_ATTRIBUTE, 2, GL_FLOAT, GL_FALSE, stride, at(6));
    if (coloured)
        emscripten_glVertexAttribPointer(COLOUR_ATTRIBUTE, 4, GL_FLOAT, GL_FALSE, stride, at(8));
    EnableArray(COLOUR_ATTRIBUTE, coloured);
    EnableArray(POSITION_ATTRIBUTE, true);
}

// An attribute from its array, or the current value for every vertex.
void UseArray(GLuint attribute, bool fromArray, const float* current, int size)
{
    EnableArray(attribute, fromArray);
    if (fromArray)
        return;
    if (size == 3)
        emscripten_glVertexAttrib3f(attribute, current[0], current[1], current[2]);
    else
        emscripten_glVertexAttrib2f(attribute, current[0], current[1]);
}

// The buffers for a draw's indices: those made before for them, their
// indices uploaded again when they are new or have changed.
const DrawBuffers& FindDrawBuffers(const GLushort* indices, GLsizei count)
{
    DrawBuffers& entry = Gl.drawBuffers[indices];
    if (entry.indexBuffer && entry.indices.size() == size_t(count) &&
        std::memcmp(entry.indices.data(), indices, count * sizeof(GLushort)) == 0)
        return entry;
    if (!entry.indexBuffer) {
        emscripten_glGenBuffers(1, &entry.indexBuffer);
        emscripten_glGenBuffers(1, &entry.vertexBuffer);
    }
    entry.indices.assign(indices, indices + count);
    entry.vertexCount = 0;
    for (GLushort index : entry.indices)
        entry.vertexCount = std::max(entry.vertexCount, uint32_t(index) + 1);
    emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indexBuffer);
    emscripten_glBufferData(GL_ELEMENT_ARRAY_BUFFER, count * sizeof(GLushort), indices, GL_STATIC_DRAW);
    return entry;
}

void CopyArray(const ClientArray& array, int floats, int offset, uint32_t vertexCount)
{
    if (!array.enabled || !array.pointer)
        return;
    const size_t stride = array.stride ? size_t(array.stride) : floats * sizeof(float);
    for (uint32_t i = 0; i < vertexCount; ++i)
        std::memcpy(&Gl.packed[i * PACKED_FLOATS + offset], array.pointer + i * stride, floats * sizeof(float));
}

void SetMaterialFromColour()
{
    if (AmbientTracksColour())
        Gl.materialAmbient = Gl.colour;
    if (DiffuseTracksColour())
        Gl.materialDiffuse = Gl.colour;
    ++Gl.materialVersion;
}

void SetColour(float r, float g, float b, float a)
{
    Gl.colour = Colour{{r, g, b, a}};
    // A material that tracks the colour keeps the last one after tracking
    // stops.
    if (Gl.colourMaterial)
        SetMaterialFromColour();
}

// Switches WebGL has as well as this layer.
bool* WebGlSwitch(GLenum cap)
{
    switch (cap) {
    case GL_BLEND: return &Gl.blend;
    case GL_CULL_FACE: return &Gl.cullFace;
    case GL_DEPTH_TEST: return &Gl.depthTest;
    case GL_SCISSOR_TEST: return &Gl.scissorTest;
    case GL_STENCIL_TEST: return &Gl.stencilTest;
    default: return nullptr;
    }
}

// Switches of OpenGL 1.1 alone. Those the module only turns off (fog, the
// alpha test) are not kept.
bool* OwnSwitch(GLenum cap)
{
    switch (cap) {
    case GL_LIGHTING: return &Gl.lighting;
    case GL_LIGHT0: return &Gl.light0;
    case GL_COLOR_MATERIAL: return &Gl.colourMaterial;
    case GL_TEXTURE_2D: return &Gl.texture2d;
    case GL_TEXTURE_GEN_S: return &Gl.texGenS;
    case GL_TEXTURE_GEN_T: return &Gl.texGenT;
    case GL_NORMALIZE: return &Gl.normalize;
    default: return nullptr;
    }
}

void SetSwitch(GLenum cap, bool on)
{
    if (bool* own = OwnSwitch(cap)) {
        if (*own == on)
            return;
        *own = on;
        if (cap == GL_LIGHT0 || cap == GL_NORMALIZE)
            ++Gl.lightingVersion;
        if (on && cap == GL_COLOR_MATERIAL)
            SetMaterialFromColour();
        return;
    }
    if (bool* shared = WebGlSwitch(cap)) {
        *shared = on;
        (on ? emscripten_glEnable : emscripten_glDisable)(cap);
    }
}

void MultiplyCurrent(const Matrix& by)
{
    if (!Gl.current)
        return;
    Gl.current->back() = Multiply(Gl.current->back(), by);
    Gl.matricesChanged = true;
}

ClientArray* FindClientArray(GLenum array)
{
    switch (array) {
    case GL_VERTEX_ARRAY: return &Gl.vertexArray;
    case GL_NORMAL_ARRAY: return &Gl.normalArray;
    case GL_TEXTURE_COORD_ARRAY: return &Gl.texCoordArray;
    default: return nullptr;
    }
}

void ImmediateVertex(float x, float y, float z)
{
    if (!Gl.inPrimitive)
        return;
    const float vertex[IMMEDIATE_FLOATS] = {x, y, z, Gl.normal[0], Gl.normal[1], Gl.normal[2], Gl.texCoord[0],
                                            Gl.texCoord[1], Gl.colour.c[0], Gl.colour.c[1], Gl.colour.c[2],
                                            Gl.colour.c[3]};
    Gl.immediate.insert(Gl.immediate.end(), vertex, vertex + IMMEDIATE_FLOATS);
}

}  // namespace

// ---- Switches and fixed state ----

extern "C" {

void glEnable(GLenum cap)
{
    SetSwitch(cap, true);
}

void glDisable(GLenum cap)
{
    SetSwitch(cap, false);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const GLint viewport[4] = {x, y, width, height};
    std::memcpy(Gl.viewport, viewport, sizeof viewport);
    emscripten_glViewport(x, y, width, height);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const GLint scissor[4] = {x, y, width, height};
    std::memcpy(Gl.scissor, scissor, sizeof scissor);
    emscripten_glScissor(x, y, width, height);
}

void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    const GLboolean mask[4] = {red, green, blue, alpha};
    std::memcpy(Gl.colourMask, mask, sizeof mask);
    emscripten_glColorMask(red, green, blue, alpha);
}

void glClearDepth(GLclampd depth)
{
    emscripten_glClearDepthf(GLfloat(depth));
}

// Polygons are always filled: WebGL draws no other way, and the overlay
// asks for nothing else.
void glPolygonMode(GLenum, GLenum) {}

void glColorMaterial(GLenum, GLenum mode)
{
    Gl.colourMaterialMode = mode;
    if (Gl.colourMaterial)
        SetMaterialFromColour();
}

void glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    if (light != GL_LIGHT0)
        return;
    const Colour value{{params[0], params[1], params[2], params[3]}};
    switch (pname) {
    case GL_AMBIENT: Gl.lightAmbient = value; break;
    case GL_DIFFUSE: Gl.lightDiffuse = value; break;
    // The material's specular colour stays black: the light's is never seen.
    case GL_SPECULAR: return;
    case GL_POSITION: {
        // Kept in eye coordinates, under the modelview of the moment.
        const Matrix& m = Gl.modelView.back();
        for (int row = 0; row < 4; ++row)
            Gl.lightPosition.c[row] = m.m[row] * value.c[0] + m.m[4 + row] * value.c[1] +
                m.m[8 + row] * value.c[2] + m.m[12 + row] * value.c[3];
        break;
    }
    default: return;
    }
    ++Gl.lightingVersion;
}

// ---- Textures ----

void glBindTexture(GLenum target, GLuint texture)
{
    if (target == GL_TEXTURE_2D)
        Gl.boundTexture = texture;
    emscripten_glBindTexture(target, texture);
}

void glDeleteTextures(GLsizei n, const GLuint* textures)
{
    for (GLsizei i = 0; i < n; ++i)
        if (textures[i] == Gl.boundTexture)
            Gl.boundTexture = 0;
    emscripten_glDeleteTextures(n, textures);
}

// WebGL has no GL_CLAMP; with the module's linear filtering and no border,
// clamping to the edge is the nearest it offers.
void glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    emscripten_glTexParameteri(target, pname, param == GL_CLAMP ? GL_CLAMP_TO_EDGE : param);
}

// OpenGL 1.0's internal formats by their number of components are unknown
// to WebGL: the format of the pixels given stands in.
void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels)
{
    if (internalFormat >= 1 && internalFormat <= 4)
        internalFormat = GLint(format);
    emscripten_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

// ---- Matrices ----

void glMatrixMode(GLenum mode)
{
    Gl.current = mode == GL_MODELVIEW ? &Gl.modelView : mode == GL_PROJECTION ? &Gl.projection : nullptr;
}

void glLoadIdentity()
{
    if (!Gl.current)
        return;
    Gl.current->back() = Matrix{};
    Gl.matricesChanged = true;
}

void glPushMatrix()
{
    if (Gl.current)
        Gl.current->push_back(Gl.current->back());
}

void glPopMatrix()
{
    if (!Gl.current || Gl.current->size() < 2)
        return;
    Gl.current->pop_back();
    Gl.matricesChanged = true;
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix translation;
    translation.m[12] = x;
    translation.m[13] = y;
    translation.m[14] = z;
    MultiplyCurrent(translation);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    Matrix scale;
    scale.m[0] = x;
    scale.m[5] = y;
    scale.m[10] = z;
    MultiplyCurrent(scale);
}

void glMultMatrixd(const GLdouble* m)
{
    Matrix by;
    for (int i = 0; i < 16; ++i)
        by.m[i] = float(m[i]);
    MultiplyCurrent(by);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    const float l = float(left), r = float(right), b = float(bottom), t = float(top), n = float(zNear),
                f = float(zFar);
    Matrix ortho;
    ortho.m[0] = 2.0f / (r - l);
    ortho.m[5] = 2.0f / (t - b);
    ortho.m[10] = -2.0f / (f - n);
    ortho.m[12] = -(r + l) / (r - l);
    ortho.m[13] = -(t + b) / (t - b);
    ortho.m[14] = -(f + n) / (f - n);
    MultiplyCurrent(ortho);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const double radians = fovy / 2.0 * M_PI / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(radians);
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0)
        return;
    const double cotangent = std::cos(radians) / sine;
    double m[16] = {};
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(zFar + zNear) / depth;
    m[11] = -1.0;
    m[14] = -2.0 * zNear * zFar / depth;
    glMultMatrixd(m);
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
               GLdouble upX, GLdouble upY, GLdouble upZ)
{
    auto normalise = [](float* v) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length == 0.0)
            return;
        for (int i = 0; i < 3; ++i)
            v[i] = float(v[i] / length);
    };
    auto cross = [](const float* a, const float* b, float* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    float forward[3] = {float(centerX - eyeX), float(centerY - eyeY), float(centerZ - eyeZ)};
    float up[3] = {float(upX), float(upY), float(upZ)};
    float side[3];
    normalise(forward);
    cross(forward, up, side);
    normalise(side);
    cross(side, forward, up);
    Matrix view;
    for (int i = 0; i < 3; ++i) {
        view.m[i * 4 + 0] = side[i];
        view.m[i * 4 + 1] = up[i];
        view.m[i * 4 + 2] = -forward[i];
    }
    MultiplyCurrent(view);
    glTranslatef(float(-eyeX), float(-eyeY), float(-eyeZ));
}

// ---- Attributes for the overlay ----

void glPushAttrib(GLbitfield)
{
    SavedAttributes saved{Gl.lighting, Gl.light0,   Gl.colourMaterial, Gl.texture2d, Gl.texGenS,
                          Gl.texGenT,  Gl.normalize, Gl.blend,         Gl.cullFace,  Gl.depthTest,
                          Gl.scissorTest, Gl.stencilTest, {}, {}, {}, Gl.colour};
    std::memcpy(saved.viewport, Gl.viewport, sizeof saved.viewport);
    std::memcpy(saved.scissor, Gl.scissor, sizeof saved.scissor);
    std::memcpy(saved.colourMask, Gl.colourMask, sizeof saved.colourMask);
    Gl.attributeStack.push_back(saved);
}

void glPopAttrib()
{
    if (Gl.attributeStack.empty())
        return;
    const SavedAttributes saved = Gl.attributeStack.back();
    Gl.attributeStack.pop_back();
    const struct {
        GLenum cap;
        bool on;
    } switches[] = {{GL_LIGHTING, saved.lighting},       {GL_LIGHT0, saved.light0},
                    {GL_COLOR_MATERIAL, saved.colourMaterial}, {GL_TEXTURE_2D, saved.texture2d},
                    {GL_TEXTURE_GEN_S, saved.texGenS},    {GL_TEXTURE_GEN_T, saved.texGenT},
                    {GL_NORMALIZE, saved.normalize},      {GL_BLEND, saved.blend},
                    {GL_CULL_FACE, saved.cullFace},       {GL_DEPTH_TEST, saved.depthTest},
                    {GL_SCISSOR_TEST, saved.scissorTest}, {GL_STENCIL_TEST, saved.stencilTest}};
    // The colour first: restoring it is no glColor, and a material that
    // tracks it is not changed by it.
    Gl.colour = saved.colour;
    for (const auto& entry : switches)
        SetSwitch(entry.cap, entry.on);
    glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    glScissor(saved.scissor[0], saved.scissor[1], saved.scissor[2], saved.scissor[3]);
    glColorMask(saved.colourMask[0], saved.colourMask[1], saved.colourMask[2], saved.colourMask[3]);
}

// ---- Current attributes and immediate mode ----

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    SetColour(r, g, b, a);
}

void glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
    SetColour(r, g, b, 1.0f);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    Gl.normal[0] = x;
    Gl.normal[1] = y;
    Gl.normal[2] = z;
}

void glNormal3fv(const GLfloat* v)
{
    glNormal3f(v[0], v[1], v[2]);
}

void glTexCoord2f(GLfloat s, GLfloat t)
{
    Gl.texCoord[0] = s;
    Gl.texCoord[1] = t;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    ImmediateVertex(x, y, z);
}

void glVertex2i(GLint x, GLint y)
{
    ImmediateVertex(float(x), float(y), 0.0f);
}

void glBegin(GLenum mode)
{
    Gl.inPrimitive = true;
    Gl.primitive = mode;
    Gl.immediate.clear();
}

void glEnd()
{
    if (!Gl.inPrimitive)
        return;
    Gl.inPrimitive = false;
    const size_t vertices = Gl.immediate.size() / IMMEDIATE_FLOATS;
    const float* source = Gl.immediate.data();
    size_t count = vertices;
    GLenum mode = Gl.primitive;
    if (mode == GL_QUADS) {
        // Each quad 0 1 2 3 as the triangles 0 1 3 and 1 2 3, as Mesa splits
        // them: across a large lit quad the diagonal shows.
        Gl.triangles.clear();
        for (size_t quad = 0; quad + 4 <= vertices; quad += 4)
            for (int corner : {0, 1, 3, 1, 2, 3}) {
                const float* vertex = source + (quad + corner) * IMMEDIATE_FLOATS;
                Gl.triangles.insert(Gl.triangles.end(), vertex, vertex + IMMEDIATE_FLOATS);
            }
        source = Gl.triangles.data();
        count = Gl.triangles.size() / IMMEDIATE_FLOATS;
        mode = GL_TRIANGLES;
    } else if (mode != GL_POINTS && mode != GL_LINES && mode != GL_LINE_STRIP && mode != GL_LINE_LOOP &&
               mode != GL_TRIANGLES && mode != GL_TRIANGLE_STRIP && mode != GL_TRIANGLE_FAN) {
        return;
    }
    if (count == 0)
        return;
    if (!Gl.immediateBuffer)
        emscripten_glGenBuffers(1, &Gl.immediateBuffer);
    PrepareProgram();
    UseLayout(IMMEDIATE_LAYOUT, Gl.immediateBuffer);
    EnableArray(NORMAL_ATTRIBUTE, true);
    EnableArray(TEX_COORD_ATTRIBUTE, true);
    emscripten_glBufferData(GL_ARRAY_BUFFER, count * IMMEDIATE_FLOATS * sizeof(float), source, GL_STREAM_DRAW);
    emscripten_glDrawArrays(mode, 0, GLsizei(count));
}

// ---- Client arrays ----

void glEnableClientState(GLenum array)
{
    if (ClientArray* found = FindClientArray(array))
        found->enabled = true;
}

void glDisableClientState(GLenum array)
{
    if (ClientArray* found = FindClientArray(array))
        found->enabled = false;
}

// Arrays of floats, the only kind the module gives.
void glVertexPointer(GLint, GLenum, GLsizei stride, const GLvoid* pointer)
{
    Gl.vertexArray.pointer = static_cast<const uint8_t*>(pointer);
    Gl.vertexArray.stride = stride;
}

void glNormalPointer(GLenum, GLsizei stride, const GLvoid* pointer)
{
    Gl.normalArray.pointer = static_cast<const uint8_t*>(pointer);
    Gl.normalArray.stride = stride;
}

void glTexCoordPointer(GLint, GLenum, GLsizei stride, const GLvoid* pointer)
{
    Gl.texCoordArray.pointer = static_cast<const uint8_t*>(pointer);
    Gl.texCoordArray.stride = stride;
}

// Triangles of 16-bit indices into the client arrays: three-component
// positions and normals, two-component texture coordinates.
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    if (count <= 0 || type != GL_UNSIGNED_SHORT || !indices || !Gl.vertexArray.enabled || !Gl.vertexArray.pointer)
        return;
    const DrawBuffers& entry = FindDrawBuffers(static_cast<const GLushort*>(indices), count);
    Gl.packed.resize(size_t(entry.vertexCount) * PACKED_FLOATS);
    CopyArray(Gl.vertexArray, 3, 0, entry.vertexCount);
    CopyArray(Gl.normalArray, 3, 3, entry.vertexCount);
    CopyArray(Gl.texCoordArray, 2, 6, entry.vertexCount);
    PrepareProgram();
    UseLayout(PACKED_LAYOUT, entry.vertexBuffer);
    UseArray(NORMAL_ATTRIBUTE, Gl.normalArray.enabled && Gl.normalArray.pointer, Gl.normal, 3);
    UseArray(TEX_COORD_ATTRIBUTE, Gl.texCoordArray.enabled && Gl.texCoordArray.pointer, Gl.texCoord, 2);
    emscripten_glVertexAttrib4f(COLOUR_ATTRIBUTE, Gl.colour.c[0], Gl.colour.c[1], Gl.colour.c[2], Gl.colour.c[3]);
    emscripten_glBufferData(GL_ARRAY_BUFFER, Gl.packed.size() * sizeof(float), Gl.packed.data(), GL_STREAM_DRAW);
    emscripten_glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.indexBuffer);
    emscripten_glDrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr);
}

}  // extern "C"
