#pragma once

#include "Manager/TipData.h"

#include "engine/scene/Node.h"

#include <vector>

class TipPageDelegate;

namespace engine {
class Label;
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// A page that shows a list of tips one at a time: title, picture and text.
// The in-play layout pages forward with a "next" button that gives way to
// the back button on the last tip; the settings layout wraps both ways with
// two arrows and can be closed at any time. Taps on the picture and the
// closing of the page feed the hidden developer switches.
//
// The page's origin goes at (w/2, 0) of its owner, which owns it and
// outlives it; the delegate does not own.
class TipPage : public engine::Node {
public:
    static TipPage* create(TipPageDelegate* delegate, bool inGame);
    bool initWithDelegate(TipPageDelegate* delegate, bool inGame);

    // Replaces the list and shows its first tip.
    void setTipData(const std::vector<TipData>& tips);
    void setTipData(const TipData& tip);

    void prevTip(engine::Ref* sender);
    void nextTip(engine::Ref* sender);
    // The back button: tells the delegate, then checks the tap code.
    void goBack(engine::Ref* sender);
    void tipImageClicked(engine::Ref* sender);
    // Shows the current tip.
    void refresh();

    bool isInGame() const { return m_InGame; }
    int getCurrentIndex() const { return m_CurrentIndex; }
    const std::vector<TipData>& getTips() const { return m_Tips; }
    engine::Sprite* getBox() const { return m_Box; }
    engine::Label* getTitle() const { return m_Title; }
    // Null in the in-play layout.
    engine::ui::Button* getPrevButton() const { return m_PrevButton; }
    engine::ui::Button* getNextButton() const { return m_NextButton; }
    engine::Sprite* getTextBox() const { return m_TextBox; }
    engine::ui::Button* getTipImage() const { return m_TipImage; }
    engine::Label* getText() const { return m_Text; }
    engine::ui::Button* getBackButton() const { return m_BackButton; }

protected:
    TipPage() = default;

private:
    // A text too long for its box is shrunk until it fits.
    void fitText();
    void fitTitle();

    TipPageDelegate* m_Delegate = nullptr;
    engine::Sprite* m_Box = nullptr;
    engine::Label* m_Title = nullptr;
    engine::ui::Button* m_PrevButton = nullptr;
    engine::ui::Button* m_NextButton = nullptr;
    engine::Sprite* m_TextBox = nullptr;
    engine::ui::Button* m_TipImage = nullptr;
    engine::Label* m_Text = nullptr;
    engine::ui::Button* m_BackButton = nullptr;
    int m_CurrentIndex = 0;
    std::vector<TipData> m_Tips;
    bool m_InGame = false;
};
