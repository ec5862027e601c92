#pragma once

#include "engine/render/ShaderProgram.h"

#include <GLES2/gl2.h>

namespace engine {

// Stencil clips on a surface without a stencil buffer. Such a surface draws
// much faster on Mesa's software rasteriser (its 2D path wants no depth or
// stencil); a clip there draws into this layer of the surface's size, which
// has one: the picture so far is copied in, and the layer copied back when
// the outermost clip ends. Everything outside clips stays on the surface, so
// it comes out exactly alike in frames with and without clips (the layer, a
// texture, is stored the other way up, which rounds filtered pictures
// differently). Two copies of the whole surface: the renderer takes it only
// for clips nothing cheaper can do.
//
// Uses the vertex and index buffers bound by the renderer and the Vertex
// layout; one per renderer, while its context is current.
class StencilLayer {
public:
    StencilLayer() = default;
    ~StencilLayer();
    StencilLayer(const StencilLayer&) = delete;
    StencilLayer& operator=(const StencilLayer&) = delete;

    [[nodiscard]] bool init();
    bool isEntered() const { return m_Entered; }
    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }

    // From here on draws go to the layer, which starts as a copy of `target`
    // (bound now). False, with one log line, when no layer can be made.
    // Leaves texture 0 bound.
    bool enter(GLint target, int width, int height);
    // Copies the layer onto the target and binds the target again. Leaves
    // blending, scissor and stencil tests off, the viewport on the whole
    // surface, its own program in use and texture 0 bound.
    void drawOnTarget();
    // Binds the target again, dropping what the layer holds (a frame that never ended).
    void abandon();

private:
    bool make(int width, int height);
    void release();

    ShaderProgram m_Copy;
    GLint m_Target = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_Texture = 0;
    GLuint m_Stencil = 0;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Entered = false;
};

} // namespace engine
