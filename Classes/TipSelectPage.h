#pragma once

#include "TipPageDelegate.h"
#include "engine/scene/Node.h"

class TipPage;
class TipSelectPageDelegate;

namespace engine {
class Label;
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// The tip chooser inside the settings: one row for the control tips and one
// for the monster tips, each opening its whole list on a tip page in the
// settings layout, and a back button to the settings.
//
// The settings page owns the chooser and outlives it; the chooser owns its
// tip page as a child. The delegate does not own.
class TipSelectPage : public engine::Node, public TipPageDelegate {
public:
    static TipSelectPage* create(TipSelectPageDelegate* delegate);
    bool initWithDelegate(TipSelectPageDelegate* delegate);

    void goBackFromTip() override;

    void openControlTip(engine::Ref* sender);
    void openMonsterTip(engine::Ref* sender);
    // The back button: back to the settings.
    void ok(engine::Ref* sender);
    // The chooser's rows again, the tip page closed.
    void showRoot();
    // One step back; true when the rows were showing, so the caller leaves the chooser.
    bool keyBackPressed();

    engine::Sprite* getBox() const { return m_Box; }
    engine::Label* getTitle() const { return m_Title; }
    engine::ui::Button* getControlTipsRow() const { return m_ControlTipsRow; }
    engine::ui::Button* getMonsterTipsRow() const { return m_MonsterTipsRow; }
    engine::ui::Button* getBackButton() const { return m_BackButton; }
    TipPage* getTipPage() const { return m_TipPage; }

protected:
    TipSelectPage() = default;

private:
    void openTips(int type);

    TipSelectPageDelegate* m_Delegate = nullptr;
    engine::Sprite* m_Box = nullptr;
    engine::Label* m_Title = nullptr;
    engine::ui::Button* m_ControlTipsRow = nullptr;
    engine::ui::Button* m_MonsterTipsRow = nullptr;
    engine::ui::Button* m_BackButton = nullptr;
    TipPage* m_TipPage = nullptr;
};
