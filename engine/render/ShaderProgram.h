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

} // namespace engine
