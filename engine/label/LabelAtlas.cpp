/*
 * Draws a string from a texture divided into equal cells, one cell per byte. Initialisation fixes
 * the cell size, first character and texture; setString then only stores the text and its size,
 * and draw() looks up each byte through cellFor.
 */
#include "engine/label/LabelAtlas.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startChar)
{
    auto* label = new LabelAtlas();
    if (!label->initWithString(text, charMapFile, itemWidth, itemHeight, startChar)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startChar)
{
    if (!Node::init()) {
        return false;
    }
    // cellFor divides by both sizes, so zero must never get past this point.
    if (itemWidth <= 0 || itemHeight <= 0) {
        logAt(LogLevel::Warning, "LabelAtlas: [%s] cells of %d x %d cannot hold characters", charMapFile.c_str(),
              itemWidth, itemHeight);
        return false;
    }
    m_ItemWidth = itemWidth;
    m_ItemHeight = itemHeight;
    m_StartChar = startChar;
    m_Texture = TextureCache::getInstance()->addImage(charMapFile);
    // Must follow the cell size, which setString multiplies by the byte count: three bytes in
    // cells of 16 x 20 measure 48 x 20.
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text)
{
    m_Text = text;
    setContentSize(
        Size(static_cast<float>(text.size()) * static_cast<float>(m_ItemWidth), static_cast<float>(m_ItemHeight)));
}

bool LabelAtlas::cellFor(unsigned char c, Rect& cell) const
{
    if (!m_Texture) {
        return false;
    }
    // Only whole cells count: a texture 100 wide with cells of 16 has 6 columns, and the last 4
    // pixels are unused.
    const int columns = m_Texture->getPixelsWide() / m_ItemWidth;
    const int rows = m_Texture->getPixelsHigh() / m_ItemHeight;
    const int index = static_cast<int>(c) - m_StartChar;
    // With 6 columns and a start of 48, byte 55 has index 7, which is column 1 of row 1. Testing
    // columns first also protects the division and remainder below.
    if (columns <= 0 || index < 0 || index >= columns * rows) {
        return false;
    }
    const int column = index % columns;
    const int row = index / columns;
    cell = Rect(static_cast<float>(column * m_ItemWidth), static_cast<float>(row * m_ItemHeight),
                static_cast<float>(m_ItemWidth), static_cast<float>(m_ItemHeight));
    return true;
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& transform)
{
    if (!m_Texture || m_Text.empty() || m_Texture->getPixelsWide() <= 0 || m_Texture->getPixelsHigh() <= 0) {
        return;
    }
    const Color3B& color = getDisplayedColor();
    const Color4B tint{color.r, color.g, color.b, getDisplayedOpacity()};
    const float invW = 1.0f / static_cast<float>(m_Texture->getPixelsWide());
    const float invH = 1.0f / static_cast<float>(m_Texture->getPixelsHigh());
    const auto w = static_cast<float>(m_ItemWidth);
    const auto h = static_cast<float>(m_ItemHeight);
    for (size_t i = 0; i < m_Text.size(); ++i) {
        Rect cell;
        // The cast keeps bytes above 127 from turning negative where char is signed. A byte
        // without a cell leaves a gap one cell wide, since the position comes from i and not from
        // the number of quads drawn.
        if (!cellFor(static_cast<unsigned char>(m_Text[i]), cell)) {
            continue;
        }
        const Rect uv(cell.origin.x * invW, cell.origin.y * invH, w * invW, h * invH);
        renderer.drawQuad(m_Texture.get(),
                          QuadVertices::fromRect(transform, Rect(static_cast<float>(i) * w, 0, w, h), uv, tint));
    }
}

} // namespace engine
