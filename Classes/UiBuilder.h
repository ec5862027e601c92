#pragma once

#include <string>

namespace engine {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// The pieces the game's pages and overlays are built from. Each call makes
// fresh, autoreleased nodes; the add* calls hand them to the given parent,
// which owns them from then on.
class UiBuilder {
public:
    // Heights in a page's box of its title and of its foot button.
    static constexpr float PageTitleY = 927.0f;
    static constexpr float PageButtonY = 133.0f;

    // The bitmap font of that name in the device's language.
    static std::string font(const char* name);
    // The string table's text for the key.
    static std::string text(const std::string& key);

    // A missing picture leaves an empty sprite rather than no node.
    static engine::Sprite* fileSprite(const std::string& path);
    static engine::Sprite* frameSprite(const std::string& name);
    // A button drawn from the sprite-frame cache.
    static engine::ui::Button* frameButton(const std::string& normal, const std::string& pressed);

    // A settings-style page: its box, standing on the bottom of the page, the
    // title at the top of the box and the small button at its foot.
    static engine::Sprite* addPageBox(engine::Node* page);
    static engine::Label* addPageTitle(engine::Node* box, const std::string& key);
    static engine::ui::Button* addPageButton(engine::Node* box);
    // A full-width row of the box, titled with the key's text.
    static engine::ui::Button* addPageRow(engine::Node* box, float y, const std::string& titleKey);
};
