#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

// Text from a character map: an image of equal cells, read left to right
// and top to bottom, holding consecutive characters from `startChar` (the
// digit strips of counters). Every character takes one cell width, so the
// content size is (characters x itemWidth, itemHeight); characters the map
// does not hold leave their cell empty. Anchor bottom-left, as the cells.
//
// Retains its texture. A missing map logs one line (through the texture
// cache) and the label keeps its size but draws nothing.
class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                              int startChar);

    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startChar);

    void setString(const std::string& text);
    const std::string& getString() const { return m_Text; }
    int getItemWidth() const { return m_ItemWidth; }
    int getItemHeight() const { return m_ItemHeight; }
    Texture* getTexture() const { return m_Texture.get(); }

    // The cell of a character in the map (pixels, origin top-left), or false when the map has none.
    bool cellFor(unsigned char c, Rect& cell) const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    LabelAtlas() = default;

private:
    RefPtr<Texture> m_Texture;
    std::string m_Text;
    int m_ItemWidth = 0;
    int m_ItemHeight = 0;
    int m_StartChar = 0;
};

} // namespace engine
