/*
 * Draws a rectangle of a texture as a scene node, either as one quad or as several smaller parts.
 * The factories and setters lead to setPicture(), which stores the texture region and where it
 * sits inside the untrimmed picture; updateUv() then derives the quad rectangle and corner texture
 * coordinates, applying the flips. draw() only transforms those cached values, so a change to the
 * region, the content size or a flip has to pass through updateUv() before it shows.
 */
#include "engine/render/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <utility>

namespace engine {

namespace {

// Takes ownership of `sprite`: it is deleted if `init` fails, otherwise handed to the autorelease
// pool, so a caller that wants to keep it must retain it.
template <typename Init> Sprite* makeSprite(Sprite* sprite, Init init)
{
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

Sprite* Sprite::create()
{
    return makeSprite(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& file)
{
    Texture* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        return nullptr;
    }
    return createWithTexture(texture);
}

Sprite* Sprite::createWithTexture(Texture* texture)
{
    if (!texture) {
        return nullptr;
    }
    return createWithTexture(texture,
                             Rect(0.0f, 0.0f, texture->getContentSize().width, texture->getContentSize().height));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect)
{
    if (!texture) {
        return nullptr;
    }
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame) {
        return nullptr;
    }
    return makeSprite(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    // A null frame from the cache needs no check here, since createWithSpriteFrame() turns it into
    // a null sprite.
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect)
{
    if (!init()) {
        return false;
    }
    setPicture(texture, rect, false, Vec2(), rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!init()) {
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame) {
        ENGINE_ASSERT(frame != nullptr);
        return;
    }
    // Holds a reference until the method returns, so the frame outlives the replacement of m_Frame
    // and the reads below.
    RefPtr<SpriteFrame> keep(frame);
    // Must be set before setPicture(), which takes the parts from m_Frame whenever there is one.
    m_Frame = frame;
    setPicture(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize());
}

// A name without a frame leaves the current picture in place.
void Sprite::setSpriteFrame(const std::string& name)
{
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        setSpriteFrame(frame);
    }
}

// Swaps the texture but keeps the current region, so a sprite showing a 32x32 rectangle shows the
// same rectangle of the new texture. Only an empty region is replaced by the whole texture.
// Passing null drops the texture but keeps the region and the content size.
void Sprite::setTexture(Texture* texture)
{
    if (texture == m_Texture.get()) {
        return;
    }
    // Without this, setPicture() would go on using the old frame's parts for the new texture.
    m_Frame.reset();
    if (!texture) {
        m_Texture.reset();
        return;
    }
    const bool noRect = m_TextureRect.size.width <= 0.0f || m_TextureRect.size.height <= 0.0f;
    const Rect rect =
        noRect ? Rect(0.0f, 0.0f, texture->getContentSize().width, texture->getContentSize().height) : m_TextureRect;
    setPicture(texture, rect, false, Vec2(), rect.size);
}

void Sprite::setTextureRect(const Rect& rect)
{
    m_Frame.reset();
    setPicture(m_Texture.get(), rect, false, Vec2(), rect.size);
}

void Sprite::setFlippedX(bool flipped)
{
    if (flipped != m_FlippedX) {
        m_FlippedX = flipped;
        updateUv();
    }
}

void Sprite::setFlippedY(bool flipped)
{
    if (flipped != m_FlippedY) {
        m_FlippedY = flipped;
        updateUv();
    }
}

// `rect.size` is the upright size, even when the region is stored turned. `originalSize` is the
// picture before trimming and becomes the content size. For a 60x40 region of a 100x80 picture
// with offset (5, -10), the trimmed rectangle starts at x = 20 + 5 = 25 and y = 20 - 10 = 10.
void Sprite::setPicture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize)
{
    m_Texture = texture;
    m_TextureRect = rect;
    m_Rotated = rotated;
    // A turned region has its sides swapped in the texture: an upright 60x40 picture occupies
    // 40x60 there, and the opacity test must look at that area.
    const Size region = rotated ? Size(rect.size.height, rect.size.width) : rect.size;
    m_Opaque = texture != nullptr && texture->isOpaque(Rect(rect.origin.x, rect.origin.y, region.width, region.height));
    // m_Parts points either into the frame, which m_Frame keeps alive, or at m_OwnParts. For a
    // rotated region without a frame the list stays empty, and draw() uses a single quad.
    if (m_Frame) {
        m_Parts = &m_Frame->getParts();
    } else {
        m_OwnParts = texture != nullptr && !rotated ? texture->partsOf(rect) : std::vector<PicturePart>();
        m_Parts = &m_OwnParts;
    }
    // The trimmed picture's centre sits `offset` (y up) from the source's centre.
    m_TrimmedRect = Rect((originalSize.width - rect.size.width) * 0.5f + offset.x,
                         (originalSize.height - rect.size.height) * 0.5f + offset.y, rect.size.width, rect.size.height);
    setContentSize(originalSize);
    updateUv();
}

// Flipping mirrors within the content size, so the quad must be placed again. The picture itself
// is not scaled: a new size moves only a flipped one.
void Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    updateUv();
}

// Flips mirror the trimmed rectangle inside the content size, not in place, so uneven trimming
// stays correct. With content width 100 and a rectangle from x = 25 to 85, flipping X starts it at
// 100 - 85 = 15.
void Sprite::updateUv()
{
    const Size& content = getContentSize();
    m_QuadRect = m_TrimmedRect;
    if (m_FlippedX) {
        m_QuadRect.origin.x = content.width - m_TrimmedRect.getMaxX();
    }
    if (m_FlippedY) {
        m_QuadRect.origin.y = content.height - m_TrimmedRect.getMaxY();
    }
    if (!m_Texture) {
        return;
    }
    const float texWidth = static_cast<float>(m_Texture->getPixelsWide());
    const float texHeight = static_cast<float>(m_Texture->getPixelsHigh());
    const float regionWidth = m_Rotated ? m_TextureRect.size.height : m_TextureRect.size.width;
    const float regionHeight = m_Rotated ? m_TextureRect.size.width : m_TextureRect.size.height;
    const Rect uv(m_TextureRect.origin.x / texWidth, m_TextureRect.origin.y / texHeight, regionWidth / texWidth,
                  regionHeight / texHeight);
    m_RegionUv = uv;
    // Only the texture coordinates of these corners are used, so an empty rectangle and an
    // identity transform will do. fromRect() resolves the turned storage, and the swaps below then
    // mirror the upright picture.
    QuadVertices corners = QuadVertices::fromRect(AffineTransform::identity(), Rect(), uv, Color4B{}, m_Rotated);
    if (m_FlippedX) {
        std::swap(corners.bl, corners.br);
        std::swap(corners.tl, corners.tr);
    }
    if (m_FlippedY) {
        std::swap(corners.bl, corners.tl);
        std::swap(corners.br, corners.tr);
    }
    m_CornerUv[0] = {corners.bl.u, corners.bl.v};
    m_CornerUv[1] = {corners.br.u, corners.br.v};
    m_CornerUv[2] = {corners.tl.u, corners.tl.v};
    m_CornerUv[3] = {corners.tr.u, corners.tr.v};
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t)
{
    if (!m_Texture) {
        return;
    }
    const uint8_t opacity = getDisplayedOpacity();
    // A stencil counts whole quads at any opacity, so only drawing for the eye may skip them.
    if (opacity == 0 && !renderer.isWritingStencil()) {
        return;
    }
    const Color3B& rgb = getDisplayedColor();
    const Color4B color{rgb.r, rgb.g, rgb.b, opacity};
    // Parts need the picture upright on the screen: then the quads' shared
    // edges are exactly the same lines and every pixel is drawn once.
    // A stencil counts the clear parts too.
    if (m_Parts != nullptr && !m_Parts->empty() && !m_Rotated && t.b == 0.0f && t.c == 0.0f &&
        m_Blend == BlendFunc::AlphaPremultiplied && !renderer.isWritingStencil()) {
        drawParts(renderer, t, color);
        return;
    }
    // With opaque texels at full opacity, premultiplied blending yields just the source colour, so
    // blending can be switched off without changing the result.
    const bool cover = m_Opaque && opacity == 255 && m_Blend == BlendFunc::AlphaPremultiplied;
    QuadVertices* quad = renderer.allocateQuads(m_Texture.get(), 1, cover ? BlendFunc::Disable : m_Blend);
    if (!quad) {
        return;
    }
    const float x0 = m_QuadRect.getMinX();
    const float x1 = m_QuadRect.getMaxX();
    const float y0 = m_QuadRect.getMinY();
    const float y1 = m_QuadRect.getMaxY();
    // Each corner is (a*x + c*y + tx, b*x + d*y + ty). The four corners share two x and two y
    // values, so each product is computed once and reused.
    const float ax0 = t.a * x0 + t.tx;
    const float ax1 = t.a * x1 + t.tx;
    const float bx0 = t.b * x0 + t.ty;
    const float bx1 = t.b * x1 + t.ty;
    const float cy0 = t.c * y0;
    const float cy1 = t.c * y1;
    const float dy0 = t.d * y0;
    const float dy1 = t.d * y1;
    quad->bl = {{ax0 + cy0, bx0 + dy0}, color, m_CornerUv[0].x, m_CornerUv[0].y};
    quad->br = {{ax1 + cy0, bx1 + dy0}, color, m_CornerUv[1].x, m_CornerUv[1].y};
    quad->tl = {{ax0 + cy1, bx0 + dy1}, color, m_CornerUv[2].x, m_CornerUv[2].y};
    quad->tr = {{ax1 + cy1, bx1 + dy1}, color, m_CornerUv[3].x, m_CornerUv[3].y};
}

namespace {

// From `from` to `to` by `f`, exactly at both ends, so the outer edges of
// the parts are the whole quad's.
float lerpExact(float from, float to, float f)
{
    if (f <= 0.0f) {
        return from;
    }
    // Returned directly because from + (to - from) can round to something slightly different from
    // `to`.
    if (f >= 1.0f) {
        return to;
    }
    return from + (to - from) * f;
}

} // namespace

// Draws each part as its own quad, mapping pixel positions in the region, y down from its top
// left, to node space and texture coordinates by the same fractions. Flips swap the ends of the
// position range and leave the texture range alone. In a region 60 wide drawn from x = 25 to 85,
// pixel column 15 has fraction 0.25 and lands at 40; flipped, with the quad from 15 to 75, it runs
// from 75 down and lands at 60.
void Sprite::drawParts(Renderer& renderer, const AffineTransform& t, const Color4B& color)
{
    const float width = m_TextureRect.size.width;
    const float height = m_TextureRect.size.height;
    const float qx0 = m_FlippedX ? m_QuadRect.getMaxX() : m_QuadRect.getMinX();
    const float qx1 = m_FlippedX ? m_QuadRect.getMinX() : m_QuadRect.getMaxX();
    // The region's top row is the picture's top edge.
    const float qy0 = m_FlippedY ? m_QuadRect.getMinY() : m_QuadRect.getMaxY();
    const float qy1 = m_FlippedY ? m_QuadRect.getMaxY() : m_QuadRect.getMinY();
    const float u0 = m_RegionUv.getMinX();
    const float u1 = m_RegionUv.getMaxX();
    const float v0 = m_RegionUv.getMinY();
    const float v1 = m_RegionUv.getMaxY();
    auto corner = [&](float px, float py) {
        const float fx = px / width;
        const float fy = py / height;
        const float x = lerpExact(qx0, qx1, fx);
        const float y = lerpExact(qy0, qy1, fy);
        // The whole quad's corner formula, so that its edges come out alike.
        return Vertex{
            {t.a * x + t.tx + t.c * y, t.b * x + t.ty + t.d * y}, color, lerpExact(u0, u1, fx), lerpExact(v0, v1, fy)};
    };
    for (const PicturePart& part : *m_Parts) {
        // The quad is filled before the next allocateQuads() call, as the renderer requires. When
        // no room is given, the remaining parts are left out.
        QuadVertices* quad = renderer.allocateQuads(m_Texture.get(), 1, BlendFunc::AlphaPremultiplied);
        if (!quad) {
            return;
        }
        quad->tl = corner(part.x0, part.y0);
        quad->tr = corner(part.x1, part.y0);
        quad->bl = corner(part.x0, part.y1);
        quad->br = corner(part.x1, part.y1);
    }
}

} // namespace engine
