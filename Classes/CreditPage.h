#pragma once

#include "engine/scene/Node.h"

class CreditPageDelegate;

namespace engine {
class Label;
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// The credits inside the settings page: two pictures shown in turn by
// tapping. Once the ending has been watched, tapping the second picture
// replays the ending, after which the stage list comes back on this page.
// Unlocks the credits achievement when created.
//
// The settings page owns it and outlives it; the delegate does not own.
class CreditPage : public engine::Node {
public:
    static constexpr const char* FirstPicture = "res/setting/box_credits.png";
    static constexpr const char* SecondPicture = "res/setting/box_credits_2.png";

    static CreditPage* create(CreditPageDelegate* delegate);
    bool initWithDelegate(CreditPageDelegate* delegate);

    // The picture: turns to the other one, or replays the ending.
    void creditClicked(engine::Ref* sender);
    // The back button: back to the first picture, then to the settings.
    void goBack(engine::Ref* sender);

    int getCreditPageIndex() const { return m_CreditPageIndex; }
    engine::Sprite* getBox() const { return m_Box; }
    engine::Label* getTitle() const { return m_Title; }
    engine::ui::Button* getCreditButton() const { return m_CreditButton; }
    engine::ui::Button* getBackButton() const { return m_BackButton; }
    // True once the ending is on its way: nothing on the page answers then.
    bool isLeaving() const { return m_Leaving; }

protected:
    CreditPage() = default;

private:
    void showPicture(int index);

    CreditPageDelegate* m_Delegate = nullptr;
    engine::Sprite* m_Box = nullptr;
    engine::Label* m_Title = nullptr;
    engine::ui::Button* m_CreditButton = nullptr;
    engine::ui::Button* m_BackButton = nullptr;
    int m_CreditPageIndex = 0;
    bool m_Leaving = false;
};
