/*
 * Makes the shared parts of pages and looks up their fonts and texts by language and key. A page
 * calls addPageBox first and passes the box to the other add calls, which centre their node on
 * half its width. Buttons and rows come back without a click listener; the caller attaches one.
 */
#include "UiBuilder.h"

#include "Manager/StatusManager.h"
#include "Manager/StringManager.h"

#include "engine/label/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace {

constexpr float PageBoxBottom = 10.0f;

} // namespace

// For "font_tips" and the code "en" this gives res/font/en/font_tips.fnt.
std::string UiBuilder::font(const char* name)
{
    return "res/font/" + StatusManager::getInstance()->getLanguageCode() + "/" + name + ".fnt";
}

std::string UiBuilder::text(const std::string& key)
{
    return StringManager::getInstance()->getString(key);
}

engine::Sprite* UiBuilder::fileSprite(const std::string& path)
{
    engine::Sprite* sprite = engine::Sprite::create(path);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

engine::Sprite* UiBuilder::frameSprite(const std::string& name)
{
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}

engine::ui::Button* UiBuilder::frameButton(const std::string& normal, const std::string& pressed)
{
    // Plist makes both names frame names instead of file paths, so their sheet has to be in the
    // cache already.
    return engine::ui::Button::create(normal, pressed, "", engine::ui::TextureResType::Plist);
}

engine::Sprite* UiBuilder::addPageBox(engine::Node* page)
{
    engine::Sprite* box = fileSprite("res/setting/box_setting.png");
    box->setAnchorPoint({0.5f, 0.0f});
    // With a bottom-centre anchor at x 0 the box straddles the page's origin: one 600 wide reaches
    // from -300 to 300. The owner therefore places the page at half its own width.
    box->setPosition(0.0f, PageBoxBottom);
    page->addChild(box);
    return box;
}

engine::Label* UiBuilder::addPageTitle(engine::Node* box, const std::string& key)
{
    engine::Label* title = engine::Label::createWithBMFont(font("font_title"), text(key));
    // A child's coordinates start at the box's lower left corner, so half the width is the middle
    // here, unlike x 0 in addPageBox.
    title->setPosition(box->getContentSize().width / 2.0f, PageTitleY);
    box->addChild(title);
    return title;
}

engine::ui::Button* UiBuilder::addPageButton(engine::Node* box)
{
    engine::ui::Button* button =
        engine::ui::Button::create("res/setting/btn_small.png", "res/setting/btn_small_press.png");
    button->setPosition(box->getContentSize().width / 2.0f, PageButtonY);
    box->addChild(button);
    return button;
}

// The height y counts from the bottom of the box, as PageTitleY and PageButtonY do.
engine::ui::Button* UiBuilder::addPageRow(engine::Node* box, float y, const std::string& titleKey)
{
    engine::ui::Button* row =
        engine::ui::Button::create("res/setting/box_settinglist.png", "res/setting/box_settinglist_press.png");
    row->setTitleFontName(font("font_setting_menu"));
    row->setTitleText(text(titleKey));
    row->setPosition(box->getContentSize().width / 2.0f, y);
    box->addChild(row);
    return row;
}
