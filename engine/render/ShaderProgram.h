#pragma once

#include <cstdint>

namespace engine {

// A linked GLSL ES program with the renderer's attribute layout bound:
// 0 position, 1 colour, 2 texture coordinate.
//
// Owned by the Renderer; lives while its context does.
class ShaderProgram {
public:
    static constexpr uint32_t PositionAttribute = 0;
    static constexpr uint32_t ColorAttribute = 1;
    static constexpr uint32_t TexCoordAttribute = 2;

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // False and the compiler's log on failure.
    [[nodiscard]] bool build(const char* vertexSource, const char* fragmentSource);
    int uniformLocation(const char* name) const;
    uint32_t getName() const { return m_Program; }

private:
    uint32_t m_Program = 0;
};

// Heads every fragment shader: full precision where the GPU has it. Mesa
// turns mediump and lowp into half floats, and a shader with those
// conversions misses llvmpipe's fast path for axis-aligned rectangles; a
// half float also cannot name every texel of a surface-sized picture.
extern const char* const FragmentPrecision;
// The texture's texels as they are, untinted (after FragmentPrecision).
extern const char* const PlainFragmentShader;

} // namespace engine
