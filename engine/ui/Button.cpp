/*
 * Builds a push button out of up to three sprites and a label, which it holds as parts of its own.
 * A touch listener set up in init drives m_Highlighted, and currentImage reads that together with
 * m_Enabled to choose the picture at draw time, so a change of state needs no refresh. Loading an
 * image ends in layoutParts, which sets the content size that hitTest measures against. The click
 * callback runs from onTouchEnded, after the enabled, visible and hit checks have been made anew.
 */
#include "engine/ui/Button.h"

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/label/Label.h"
#include "engine/render/Sprite.h"

namespace engine::ui {

Button* Button::create()
{
    auto* button = new Button();
    // A failed init deletes the button here, since it has not been handed to autorelease yet.
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type)
{
    Button* button = create();
    if (button) {
        button->loadTextures(normal, pressed, disabled, type);
    }
    return button;
}

bool Button::init()
{
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);

    m_Listener = EventListenerTouchOneByOne::create();
    m_Listener->setSwallowTouches(true);
    // The handlers hold a raw this, so the listener must not call them once the button is gone.
    m_Listener->onTouchBegan = [this](Touch* touch) { return onTouchBegan(touch); };
    m_Listener->onTouchMoved = [this](Touch* touch) { onTouchMoved(touch); };
    m_Listener->onTouchEnded = [this](Touch* touch) { onTouchEnded(touch); };
    m_Listener->onTouchCancelled = [this](Touch*) { m_Highlighted = false; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_Listener.get(), this);
    return true;
}

// An empty name gives null, so loading an image with "" takes away the one that was there.
RefPtr<Sprite> Button::makeImage(const std::string& name, TextureResType type)
{
    if (name.empty()) {
        return nullptr;
    }
    return type == TextureResType::Plist ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type)
{
    m_Normal = makeImage(normal, type);
    m_Pressed = makeImage(pressed, type);
    m_Disabled = makeImage(disabled, type);
    layoutParts();
}

void Button::loadTextureNormal(const std::string& normal, TextureResType type)
{
    m_Normal = makeImage(normal, type);
    layoutParts();
}

void Button::loadTexturePressed(const std::string& pressed, TextureResType type)
{
    m_Pressed = makeImage(pressed, type);
    layoutParts();
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType type)
{
    m_Disabled = makeImage(disabled, type);
    layoutParts();
}

// The normal image alone sets the size; the other parts share its centre. With a 120 by 40 normal
// image the centre is (60, 20), and a 140 by 50 pressed image hangs over by 10 at the left and
// right, while touches still count only inside 120 by 40. Without a normal image the size is zero
// and hitTest refuses every point.
void Button::layoutParts()
{
    setContentSize(m_Normal ? m_Normal->getContentSize() : Size());
    const Vec2 centre(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    for (Sprite* image : {m_Normal.get(), m_Pressed.get(), m_Disabled.get()}) {
        if (image) {
            image->setAnchorPoint(Vec2(0.5f, 0.5f));
            image->setPosition(centre);
        }
    }
    if (m_Title) {
        m_Title->setPosition(centre);
    }
}

// A missing disabled or pressed image falls back to the normal one; the result is null when that
// is missing too.
Sprite* Button::currentImage() const
{
    if (!m_Enabled && m_Disabled) {
        return m_Disabled.get();
    }
    if (m_Enabled && m_Highlighted && m_Pressed) {
        return m_Pressed.get();
    }
    return m_Normal.get();
}

void Button::setEnabled(bool enabled)
{
    m_Enabled = enabled;
    if (!enabled) {
        m_Highlighted = false;
    }
}

// Needs the listener that init makes.
void Button::setSwallowTouches(bool swallow)
{
    m_Listener->setSwallowTouches(swallow);
}

void Button::addClickEventListener(ClickCallback callback)
{
    m_Click = std::move(callback);
}

Label* Button::ensureTitle()
{
    if (!m_Title) {
        m_Title = Label::create();
        m_Title->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The images may have been loaded before the title was first asked for, so the new label
        // has to be centred now.
        layoutParts();
    }
    return m_Title.get();
}

void Button::setTitleText(const std::string& text)
{
    ensureTitle()->setString(text);
}

std::string Button::getTitleText() const
{
    return m_Title ? m_Title->getString() : std::string();
}

void Button::setTitleFontName(const std::string& fntPath)
{
    m_TitleFontName = fntPath;
    ensureTitle()->setBMFontFilePath(fntPath);
    // The scale depends on the font's own size, so it is worked out again after a font change. A
    // size set earlier, even before there was a title, takes effect here.
    applyTitleScale();
}

void Button::setTitleFontSize(float size)
{
    m_TitleFontSize = size;
    applyTitleScale();
}

float Button::getTitleFontSize() const
{
    if (m_TitleFontSize > 0.0f) {
        return m_TitleFontSize;
    }
    const BMFont* font = m_Title ? m_Title->getBMFont() : nullptr;
    return font ? static_cast<float>(font->getFontSize()) : 0.0f;
}

void Button::applyTitleScale()
{
    if (!m_Title) {
        return;
    }
    const BMFont* font = m_Title->getBMFont();
    // A wanted size of 24 in a font of size 32 gives a scale of 0.75. With no size asked for, no
    // font, or a font size of 0, the scale goes back to 1, which also avoids dividing by zero.
    const bool scaled = m_TitleFontSize > 0.0f && font && font->getFontSize() > 0;
    m_Title->setScale(scaled ? m_TitleFontSize / static_cast<float>(font->getFontSize()) : 1.0f);
}

void Button::setTitleColor(const Color3B& color)
{
    ensureTitle()->setColor(color);
}

Color3B Button::getTitleColor() const
{
    return m_Title ? m_Title->getColor() : Color3B::White;
}

bool Button::hitTest(const Vec2& worldPoint) const
{
    const Size& size = getContentSize();
    if (size.width <= 0.0f || size.height <= 0.0f) {
        return false; // no picture, nothing to press
    }
    // Node space starts at the content's corner, so the rectangle begins at (0, 0) whatever the
    // anchor is.
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool Button::onTouchBegan(Touch* touch)
{
    if (!m_Enabled || !isVisibleInTree() || !hitTest(touch->getLocation())) {
        return false;
    }
    m_Highlighted = true;
    return true;
}

void Button::onTouchMoved(Touch* touch)
{
    // Sliding off the button drops the pressed look, and sliding back on restores it.
    m_Highlighted = m_Enabled && hitTest(touch->getLocation());
}

void Button::onTouchEnded(Touch* touch)
{
    // Cleared before the checks, so that no early return leaves the button looking pressed and the
    // callback already sees isHighlighted() as false.
    m_Highlighted = false;
    if (!m_Enabled || !isVisibleInTree() || !hitTest(touch->getLocation()) || !m_Click) {
        return;
    }
    // The callback may remove or replace this button (and its callback); keep both alive through it.
    RefPtr<Button> keepAlive(this);
    const ClickCallback click = m_Click;
    click(this);
}

void Button::draw(Renderer& renderer, const AffineTransform& transform)
{
    // The parts are not children, so each draw hands them the button's opacity and colour before
    // visiting them. The image goes first so that the title lands on top.
    for (Node* part : {static_cast<Node*>(currentImage()), static_cast<Node*>(m_Title.get())}) {
        if (!part) {
            continue;
        }
        part->updateDisplayedOpacity(getDisplayedOpacity());
        part->updateDisplayedColor(getDisplayedColor());
        part->visit(renderer, transform);
    }
}

} // namespace engine::ui
