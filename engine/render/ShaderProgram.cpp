/*
 * Compiles a vertex and a fragment shader, links them into one GL program with fixed attribute
 * slots, and holds two GLSL texts for fragment shaders. build() runs compile() for both stages and
 * stores the program name only after a successful link, so a failed build leaves m_Program as it
 * was. The destructor deletes that program, so its context must still be current then.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/base/Log.h"
#include "engine/render/GLCheck.h"

#include <GLES2/gl2.h>

#include <string>

namespace engine {

namespace {

// Returns 0 on failure, which GL never gives to a real shader, so build() can test the result as a
// bool.
GLuint compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    GL_CHECK(glShaderSource(shader, 1, &source, nullptr));
    GL_CHECK(glCompileShader(shader));
    GLint ok = GL_FALSE;
    GL_CHECK(glGetShaderiv(shader, GL_COMPILE_STATUS, &ok));
    if (ok != GL_TRUE) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
        logAt(LogLevel::Error, "ShaderProgram: %s shader does not compile: %s",
              type == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ShaderProgram::~ShaderProgram()
{
    if (m_Program) {
        glDeleteProgram(m_Program);
    }
}

bool ShaderProgram::build(const char* vertexSource, const char* fragmentSource)
{
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so one run logs the errors of both.
    // glDeleteShader ignores 0, so the failed one needs no check.
    if (!vertex || !fragment) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return false;
    }
    GLuint program = glCreateProgram();
    GL_CHECK(glAttachShader(program, vertex));
    GL_CHECK(glAttachShader(program, fragment));
    // Locations bound here take effect only at the next link, so these calls must precede
    // glLinkProgram.
    GL_CHECK(glBindAttribLocation(program, PositionAttribute, "a_position"));
    GL_CHECK(glBindAttribLocation(program, ColorAttribute, "a_color"));
    GL_CHECK(glBindAttribLocation(program, TexCoordAttribute, "a_texCoord"));
    GL_CHECK(glLinkProgram(program));
    // Flagged for deletion now, freed with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    GL_CHECK(glGetProgramiv(program, GL_LINK_STATUS, &ok));
    if (ok != GL_TRUE) {
        char info[1024] = {};
        glGetProgramInfoLog(program, sizeof(info), nullptr, info);
        logAt(LogLevel::Error, "ShaderProgram: program does not link: %s", info);
        glDeleteProgram(program);
        return false;
    }
    m_Program = program;
    return true;
}

int ShaderProgram::uniformLocation(const char* name) const
{
    // Gives -1 for a name the linked program does not use; glUniform calls ignore that location.
    return glGetUniformLocation(m_Program, name);
}

// GLSL ES gives fragment shaders no default float precision, so this text must precede any float
// declaration.
const char* const FragmentPrecision = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
precision highp sampler2D;
#else
precision mediump float;
#endif
)";

const char* const PlainFragmentShader = R"(
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

} // namespace engine
