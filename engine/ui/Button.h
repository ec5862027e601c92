#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Sprite;
} // namespace engine

namespace engine::ui {

// Where a button's image names point: image files, or frames of the SpriteFrameCache.
enum class TextureResType { Local, Plist };

// A push button: a normal image, optionally a pressed image (shown while a
// touch that began on the button stays on it) and a disabled image, and an
// optional title in a bitmap font centred on it. The content size is the
// normal image's; the anchor is the centre.
//
// The click callback fires when a touch that began inside ends inside.
// Touches that begin on the button are swallowed; a disabled button, or one
// that is hidden or under a hidden ancestor, takes none. The images and the
// title are private parts, not children, and follow the button's opacity
// and colour. The button retains them; the touch listener lives as long as
// the button.
class Button : public Node {
public:
    using ClickCallback = std::function<void(Ref*)>;

    static Button* create();
    // Empty names mean no such image; a name that cannot be found logs one line and shows nothing.
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "",
                          TextureResType type = TextureResType::Local);

    bool init() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::Local);
    void loadTextureNormal(const std::string& normal, TextureResType type = TextureResType::Local);
    void loadTexturePressed(const std::string& pressed, TextureResType type = TextureResType::Local);
    void loadTextureDisabled(const std::string& disabled, TextureResType type = TextureResType::Local);

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_Enabled; }
    // True while a touch that began on the button is held over it.
    bool isHighlighted() const { return m_Highlighted; }
    void setSwallowTouches(bool swallow);

    // Replaces the click callback; the sender is the button.
    void addClickEventListener(ClickCallback callback);

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    // A .fnt path; the title shows nothing until it has one.
    void setTitleFontName(const std::string& fntPath);
    const std::string& getTitleFontName() const { return m_TitleFontName; }
    // Bitmap fonts draw at one size: the title is scaled by size / the font's own size.
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    // Null until a title text or font is set.
    Label* getTitleLabel() const { return m_Title.get(); }

    // Whether a point in world (design) units falls on the button's content.
    bool hitTest(const Vec2& worldPoint) const;

    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    Button() = default;

private:
    static RefPtr<Sprite> makeImage(const std::string& name, TextureResType type);
    Sprite* currentImage() const;
    void layoutParts();
    Label* ensureTitle();
    void applyTitleScale();

    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);

    RefPtr<Sprite> m_Normal;
    RefPtr<Sprite> m_Pressed;
    RefPtr<Sprite> m_Disabled;
    RefPtr<Label> m_Title;
    std::string m_TitleFontName;
    float m_TitleFontSize = 0.0f; // 0: the font's own size
    RefPtr<EventListenerTouchOneByOne> m_Listener;
    ClickCallback m_Click;
    bool m_Enabled = true;
    bool m_Highlighted = false;
};

} // namespace engine::ui
