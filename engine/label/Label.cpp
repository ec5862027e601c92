/*
 * Shows a string in a bitmap font as a scene node. Text, font and options feed relayout(), which
 * turns code points into placed glyphs and sets the content size; draw() then only converts those
 * glyphs to textured quads, page by page. A setter that changes text, font or options therefore
 * has to end in relayout(), or the old layout stays on screen.
 */
#include "engine/label/Label.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/label/FontCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace engine {

// The returned label is autoreleased, so a caller that keeps it must retain it or add it to a
// parent.
Label* Label::create()
{
    auto* label = new Label();
    if (!label->init()) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::createWithBMFont(const std::string& fntPath, const std::string& text, TextHAlignment alignment,
                               float maxLineWidth)
{
    Label* label = create();
    if (!label) {
        return nullptr;
    }
    // Options and text are written directly and not through the setters, so the layout is computed
    // once, when the font is set below.
    label->m_Options.hAlignment = alignment;
    label->m_Options.maxLineWidth = std::max(0.0f, maxLineWidth);
    label->m_Text = text;
    label->m_Codepoints = utf8ToUtf32(text);
    label->setBMFontFilePath(fntPath); // a bad font still yields an empty label, as callers expect one
    return label;
}

bool Label::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// Returns false when the font cannot be had. The label then keeps its text and options, and a
// later call with a good font lays them out.
bool Label::setBMFontFilePath(const std::string& fntPath)
{
    m_FontPath = fntPath;
    m_Font = FontCache::getInstance().getBMFont(fntPath);
    // m_Pages must keep the order of the font's page list, failed pages included, because draw()
    // matches a glyph's page number to the index.
    m_Pages.clear();
    // Another font may lack other characters, so the warning is allowed once more.
    m_ReportedMissingGlyph = false;
    if (m_Font) {
        for (const std::string& file : m_Font->getPageFiles()) {
            // A page that fails to load leaves its glyphs undrawn; the cache logs it.
            m_Pages.emplace_back(TextureCache::getInstance()->addImage(FontCache::pagePath(fntPath, file)));
        }
    }
    relayout();
    return m_Font != nullptr;
}

void Label::setString(const std::string& text)
{
    if (text == m_Text) {
        return;
    }
    m_Text = text;
    // Decodes into the existing buffer, so room set aside by reserve() is used again.
    utf8ToUtf32(text, m_Codepoints);
    relayout();
}

void Label::reserve(size_t characters)
{
    m_Text.reserve(characters);
    m_Codepoints.reserve(characters);
    m_Layout.glyphs.reserve(characters);
}

void Label::setAlignment(TextHAlignment hAlignment)
{
    m_Options.hAlignment = hAlignment;
    relayout();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    m_Options.hAlignment = hAlignment;
    m_Options.vAlignment = vAlignment;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment)
{
    setAlignment(alignment);
}

void Label::setVerticalAlignment(TextVAlignment alignment)
{
    m_Options.vAlignment = alignment;
    relayout();
}

void Label::setWidth(float width)
{
    // Negative sizes become 0, so -20 is laid out like 0.
    m_Options.boxWidth = std::max(0.0f, width);
    relayout();
}

void Label::setHeight(float height)
{
    m_Options.boxHeight = std::max(0.0f, height);
    relayout();
}

void Label::setDimensions(float width, float height)
{
    // Both sides are set before the single relayout, which avoids laying out a half-changed box.
    m_Options.boxWidth = std::max(0.0f, width);
    m_Options.boxHeight = std::max(0.0f, height);
    relayout();
}

void Label::setMaxLineWidth(float width)
{
    m_Options.maxLineWidth = std::max(0.0f, width);
    relayout();
}

void Label::setLineSpacing(float spacing)
{
    // Not clamped, unlike the sizes, so a negative spacing reaches the layout as given.
    m_Options.lineSpacing = spacing;
    relayout();
}

void Label::relayout()
{
    if (!m_Font) {
        // An empty layout makes draw() return at once, while the node keeps the size of its box.
        m_Layout = TextLayout{};
        setContentSize(Size(m_Options.boxWidth, m_Options.boxHeight));
        return;
    }
    layoutText(*m_Font, m_Codepoints, m_Options, m_Layout);
    if (m_Layout.missingGlyphs > 0 && !m_ReportedMissingGlyph) {
        // Once per label: a clock label would otherwise repeat it every frame.
        m_ReportedMissingGlyph = true;
        logAt(LogLevel::Warning, "Label: [%s] has no glyph for U+%04X (text \"%s\")", m_FontPath.c_str(),
              static_cast<unsigned>(m_Layout.firstMissing), m_Text.c_str());
    }
    setContentSize(m_Layout.size);
}

void Label::draw(Renderer& renderer, const AffineTransform& transform)
{
    if (m_Layout.glyphs.empty()) {
        return;
    }
    const Color3B& color = getDisplayedColor();
    const Color4B tint{color.r, color.g, color.b, getDisplayedOpacity()};
    // Glyphs of one page go out as one run; most fonts have a single page.
    for (size_t page = 0; page < m_Pages.size(); ++page) {
        const Texture* texture = m_Pages[page].get();
        if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) {
            continue;
        }
        // Counted first because quads are requested from the renderer by exact number.
        const auto count = static_cast<size_t>(
            std::count_if(m_Layout.glyphs.begin(), m_Layout.glyphs.end(),
                          [&](const PlacedGlyph& g) { return static_cast<size_t>(g.page) == page; }));
        if (count == 0) {
            continue;
        }
        // Turns pixel positions into texture coordinates: x = 64 on a page 256 pixels wide gives
        // 0.25.
        const float invW = 1.0f / static_cast<float>(texture->getPixelsWide());
        const float invH = 1.0f / static_cast<float>(texture->getPixelsHigh());
        // A text longer than a batch goes in parts.
        QuadVertices* quads = nullptr;
        size_t n = 0;
        size_t left = count;
        for (const PlacedGlyph& g : m_Layout.glyphs) {
            if (static_cast<size_t>(g.page) != page) {
                continue;
            }
            // n is 0 at the first glyph and after each full batch. With batches of B quads, 2B + 5
            // glyphs request B, B and then 5, because left falls by one per glyph.
            if (n == 0) {
                quads = renderer.allocateQuads(texture, std::min(left, Renderer::BatchQuads));
                if (!quads) {
                    return;
                }
            }
            const Rect uv(g.source.origin.x * invW, g.source.origin.y * invH, g.source.size.width * invW,
                          g.source.size.height * invH);
            // The transform is applied to the corners here, so the quads carry their final
            // positions.
            quads[n++] = QuadVertices::fromRect(transform, g.local, uv, tint);
            --left;
            if (n == Renderer::BatchQuads) {
                n = 0;
            }
        }
    }
}

} // namespace engine
