#pragma once

#include "engine/base/RefPtr.h"
#include "engine/label/BMFont.h"
#include "engine/label/TextLayout.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Text in a bitmap font (.fnt text format, UTF-8 strings, CJK included).
// The content size is the laid-out text (or the fixed box when a width or
// height is set); the anchor defaults to the centre. Layout happens on every
// change, so the size is right as soon as a setter returns.
//
// Shares the parsed font with the FontCache and retains its page textures.
// With a missing font the label logs one line, measures 0 x 0 and draws nothing.
class Label : public Node {
public:
    static Label* create();
    // maxLineWidth > 0 wraps lines to that width (the content is as wide as the widest line).
    static Label* createWithBMFont(const std::string& fntPath, const std::string& text,
                                   TextHAlignment alignment = TextHAlignment::Left, float maxLineWidth = 0.0f);

    bool init() override;
    // False (one log line, nothing drawn) when the font cannot be read.
    bool setBMFontFilePath(const std::string& fntPath);
    const std::string& getBMFontFilePath() const { return m_FontPath; }
    const BMFont* getBMFont() const { return m_Font.get(); }

    void setString(const std::string& text);
    // Room for texts of up to `characters` characters, for a label that
    // changes while it is shown: setting them then allocates nothing.
    void reserve(size_t characters);
    const std::string& getString() const { return m_Text; }

    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return m_Options.hAlignment; }
    TextVAlignment getVerticalAlignment() const { return m_Options.vAlignment; }

    // A fixed box: lines wrap to the width and align inside it; 0 means free.
    void setWidth(float width);
    void setHeight(float height);
    void setDimensions(float width, float height);
    float getWidth() const { return m_Options.boxWidth; }
    float getHeight() const { return m_Options.boxHeight; }
    // Wraps without fixing the width; 0 turns wrapping off.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return m_Options.maxLineWidth; }
    // Extra space between lines (font units), on top of the font's line height.
    void setLineSpacing(float spacing);
    float getLineSpacing() const { return m_Options.lineSpacing; }

    int getStringNumLines() const { return m_Layout.lineCount; }
    float getLineHeight() const { return m_Font ? static_cast<float>(m_Font->getLineHeight()) : 0.0f; }
    const TextLayout& getLayout() const { return m_Layout; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    Label() = default;

private:
    void relayout();

    std::string m_FontPath;
    std::shared_ptr<const BMFont> m_Font;
    std::vector<RefPtr<Texture>> m_Pages;
    std::string m_Text;
    std::u32string m_Codepoints;
    TextLayoutOptions m_Options;
    TextLayout m_Layout;
    bool m_ReportedMissingGlyph = false;
};

} // namespace engine
