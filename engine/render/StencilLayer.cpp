/*
 * Keeps an offscreen framebuffer, a colour texture plus an 8-bit stencil, that takes draws in
 * place of the target. enter() makes or reuses it, copies the target's pixels in and binds it;
 * drawOnTarget() puts the picture back as one quad, while abandon() only binds the target again.
 * m_Entered pairs these calls: entering twice, or leaving without having entered, changes nothing.
 * init() must have built the copy program before drawOnTarget() can use it.
 */
#include "engine/render/StencilLayer.h"

#include "engine/base/Log.h"
#include "engine/render/GLCheck.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <GLES2/gl2ext.h>

#include <string>
#include <vector>

namespace engine {

namespace {

// One texel per pixel, the layer's picture put back as it is.
const char* const CopyVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

} // namespace

StencilLayer::~StencilLayer()
{
    release();
}

bool StencilLayer::init()
{
    if (!m_Copy.build(CopyVertexShader, (std::string(FragmentPrecision) + PlainFragmentShader).c_str())) {
        return false;
    }
    GL_CHECK(glUseProgram(m_Copy.getName()));
    // glUniform1i acts on the program in use, hence the glUseProgram before it. The value stays
    // with the program, so drawOnTarget() need not set it again.
    GL_CHECK(glUniform1i(m_Copy.uniformLocation("u_texture"), 0));
    GL_CHECK(glUseProgram(0));
    return true;
}

void StencilLayer::release()
{
    if (m_Framebuffer) {
        glDeleteFramebuffers(1, &m_Framebuffer);
    }
    if (m_Stencil) {
        glDeleteRenderbuffers(1, &m_Stencil);
    }
    if (m_Texture) {
        glDeleteTextures(1, &m_Texture);
    }
    // Zeroed names make a second call harmless and let make() start afresh.
    m_Framebuffer = m_Stencil = m_Texture = 0;
    m_Width = m_Height = 0;
}

// Needs the target bound: the layer takes its colour layout.
bool StencilLayer::make(int width, int height)
{
    // Same size, same layer: a second 800 x 600 clip allocates nothing, while 1024 x 600 frees the
    // old objects and builds new ones.
    if (m_Framebuffer && m_Width == width && m_Height == height) {
        return true;
    }
    release();
    // Asks the framebuffer bound now, so it must run before the layer's own is bound. ES 2.0
    // refuses to copy from a surface without alpha into a texture that has it, hence GL_RGB for 0
    // bits.
    GLint alphaBits = 0;
    GL_CHECK(glGetIntegerv(GL_ALPHA_BITS, &alphaBits));
    std::vector<GLenum> formats;
    if (alphaBits == 0) {
        formats.push_back(GL_RGB);
    } else {
        // BGRA like Mesa's surfaces, so the copies in and out are plain copies.
        if (gl::hasExtension("GL_EXT_texture_format_BGRA8888")) {
            formats.push_back(GL_BGRA_EXT);
        }
        formats.push_back(GL_RGBA);
    }
    GL_CHECK(glGenRenderbuffers(1, &m_Stencil));
    GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, m_Stencil));
    GL_CHECK(glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height));
    GL_CHECK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    GL_CHECK(glGenFramebuffers(1, &m_Framebuffer));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer));
    GL_CHECK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Stencil));
    GLenum status = GL_FRAMEBUFFER_UNSUPPORTED;
    // Tries the formats in order until the framebuffer is complete; a second try gives the same
    // texture name new storage.
    for (GLenum format : formats) {
        if (!m_Texture) {
            GL_CHECK(glGenTextures(1, &m_Texture));
        }
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_Texture));
        Texture::allocateCopyStorage(format, width, height);
        GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0));
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            break;
        }
    }
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
    // Done before the status is tested, so the target is bound again on success and on failure
    // alike, as enter() needs for its copy.
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_Target)));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logAt(LogLevel::Error, "Renderer: no stencil layer [%d x %d] (status 0x%x), clipped content is drawn whole",
              width, height, status);
        release();
        return false;
    }
    m_Width = width;
    m_Height = height;
    return true;
}

bool StencilLayer::enter(GLint target, int width, int height)
{
    // A nested clip goes on in the layer already bound; its arguments are ignored.
    if (m_Entered) {
        return true;
    }
    // Set before make(), which binds m_Target again when it has built a layer.
    m_Target = target;
    if (!make(width, height)) {
        return false;
    }
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_Texture));
    // Reads from the bound framebuffer, still the target here, so the layer is bound only
    // afterwards. Only colour is copied, not stencil values.
    GL_CHECK(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer));
    m_Entered = true;
    return true;
}

void StencilLayer::drawOnTarget()
{
    if (!m_Entered) {
        return;
    }
    m_Entered = false;
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_Target)));
    // With blending off the texels replace the target's pixels, alpha included; a scissor or
    // stencil test left on would cut the copy short.
    GL_CHECK(glDisable(GL_BLEND));
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glDisable(GL_STENCIL_TEST));
    GL_CHECK(glViewport(0, 0, m_Width, m_Height));
    GL_CHECK(glUseProgram(m_Copy.getName()));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, m_Texture));
    const Color4B opaque{255, 255, 255, 255};
    QuadVertices q;
    // Corners at -1 and 1 fill the viewport, and v rises with y because the layer's rows are
    // stored bottom first. At a width of 800, pixel 0 samples u = 0.5 / 800, the centre of texel
    // 0.
    q.bl = {{-1.0f, -1.0f}, opaque, 0.0f, 0.0f};
    q.br = {{1.0f, -1.0f}, opaque, 1.0f, 0.0f};
    q.tl = {{-1.0f, 1.0f}, opaque, 0.0f, 1.0f};
    q.tr = {{1.0f, 1.0f}, opaque, 1.0f, 1.0f};
    // Replaces the whole storage of the bound vertex buffer with this one quad.
    GL_CHECK(glBufferData(GL_ARRAY_BUFFER, sizeof(QuadVertices), &q, GL_STREAM_DRAW));
    // The null pointer is offset 0 in the bound index buffer, whose first six indices must
    // describe one quad.
    GL_CHECK(glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
}

void StencilLayer::abandon()
{
    // The framebuffer and texture are kept, so the next enter() of the same size reuses them.
    if (m_Entered) {
        m_Entered = false;
        GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_Target)));
    }
}

} // namespace engine
