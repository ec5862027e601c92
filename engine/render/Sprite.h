#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace engine {

// A node that shows one picture: a whole texture or a sprite frame. Its
// content size is the picture's untrimmed size; the anchor defaults to the
// centre. Negative scales mirror it.
//
// Retains its texture and frame.
class Sprite : public Node {
public:
    // An empty sprite: draws nothing until it gets a texture or frame.
    static Sprite* create();
    // A whole image file (asset path), through the TextureCache; null when it cannot be read.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null (and the cache's log line) when the frame is unknown.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithTexture(Texture* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows another frame; content size becomes the frame's source size.
    void setSpriteFrame(SpriteFrame* frame);
    // By name from the SpriteFrameCache; an unknown name leaves the picture as it was.
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return m_Frame.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == m_Frame.get(); }

    void setTexture(Texture* texture);
    // Shows `rect` of the current texture (texture pixels); the content size becomes its size.
    void setTextureRect(const Rect& rect);
    Texture* getTexture() const { return m_Texture.get(); }
    const Rect& getTextureRect() const { return m_TextureRect; }

    // Mirror the picture inside the node (the transform is untouched).
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_FlippedX; }
    bool isFlippedY() const { return m_FlippedY; }

    void setBlendFunc(const BlendFunc& blend) { m_Blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_Blend; }

    // Where the picture lies inside the node (trimmed frames cover less than the content).
    Rect getQuadRect() const { return m_QuadRect; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    Sprite() = default;

private:
    void setPicture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);
    void updateUv();
    // Draws the parts of the picture one quad each.
    void drawParts(Renderer& renderer, const AffineTransform& t, const Color4B& color);

    RefPtr<Texture> m_Texture;
    RefPtr<SpriteFrame> m_Frame;
    Rect m_TextureRect;
    bool m_Rotated = false;
    // The picture inside the content before flipping, and after.
    Rect m_TrimmedRect;
    Rect m_QuadRect;
    // Texture coordinates of the bl, br, tl, tr corners, rotation and flips applied.
    Vec2 m_CornerUv[4];
    bool m_FlippedX = false;
    bool m_FlippedY = false;
    BlendFunc m_Blend = BlendFunc::AlphaPremultiplied;
    // The picture covers what lies below it wholly: at full opacity it is
    // drawn without blending, which costs the software rasteriser a third.
    bool m_Opaque = false;
    // The parts worth drawing (the frame's, or this sprite's own for a
    // texture rectangle); empty: the whole quad.
    const std::vector<PicturePart>* m_Parts = nullptr;
    std::vector<PicturePart> m_OwnParts;
    // The region's texture coordinates, exactly as the whole quad has them.
    Rect m_RegionUv;
};

} // namespace engine
