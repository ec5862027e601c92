#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/render/Texture.h"

#include <vector>

namespace engine {

// A region of a texture shown as one picture, as sheets describe it: the
// rectangle in the texture (its size is the picture's size before any
// rotation), whether it is stored turned 90 degrees clockwise, and how the
// trimmed picture sits in its untrimmed source (offset of the trimmed
// centre from the source centre, y up; the source size).
//
// Retains its texture; sprites retain the frame they show.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);

    Texture* getTexture() const { return m_Texture.get(); }
    const Rect& getRect() const { return m_Rect; }
    bool isRotated() const { return m_Rotated; }
    const Vec2& getOffset() const { return m_Offset; }
    const Size& getOriginalSize() const { return m_OriginalSize; }
    // What of the picture to draw, found once when the frame is made (see Texture::partsOf).
    const std::vector<PicturePart>& getParts() const { return m_Parts; }

private:
    SpriteFrame() = default;

    RefPtr<Texture> m_Texture;
    Rect m_Rect;
    bool m_Rotated = false;
    Vec2 m_Offset;
    Size m_OriginalSize;
    std::vector<PicturePart> m_Parts;
};

} // namespace engine
