/*
 * Makes autoreleased frames from a texture region; the short form goes through the full one as an
 * unrotated, untrimmed picture.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect)
{
    return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize)
{
    if (!texture) {
        return nullptr;
    }
    auto* frame = new SpriteFrame();
    frame->m_Texture = texture;
    frame->m_Rect = rect;
    frame->m_Rotated = rotated;
    frame->m_Offset = offset;
    frame->m_OriginalSize = originalSize;
    // Parts are cut along the unturned rectangle, so a turned frame keeps an empty list.
    if (!rotated) {
        frame->m_Parts = texture->partsOf(rect);
    }
    frame->autorelease();
    return frame;
}

} // namespace engine
