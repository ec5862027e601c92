#pragma once

#include "CreditPageDelegate.h"
#include "TipSelectPageDelegate.h"
#include "engine/scene/Node.h"

#include <string>

class CreditPage;
class SettingPageDelegate;
class TipSelectPage;

namespace engine {
class Label;
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// The third page of the stage list: switches for the music and the sound
// effects (stored at once), and entries to the tips and the credits, which
// open over it as pages of their own, created at first use and kept.
// Opens on the credits when the ending has just been replayed from them.
//
// The stage list owns the page and outlives it; the page owns the credits
// page and the tip chooser as its children. The delegate does not own.
class SettingPage : public engine::Node, public CreditPageDelegate, public TipSelectPageDelegate {
public:
    static constexpr const char* MusicKey = "music";
    static constexpr const char* SoundKey = "sound";

    static SettingPage* create(SettingPageDelegate* delegate);
    bool initWithDelegate(SettingPageDelegate* delegate);

    void goBackFromCredit() override;
    void goBackFromTipSelect() override;

    void music(engine::Ref* sender);
    void sound(engine::Ref* sender);
    void tip(engine::Ref* sender);
    void credit(engine::Ref* sender);
    void ok(engine::Ref* sender);
    // Back to the settings box, closing the credits and the tips.
    void showRoot();
    // One step back; true when the root was showing, so the caller closes the settings.
    bool keyBackPressed();

    engine::Sprite* getSettingsBox() const { return m_SettingsBox; }
    engine::Label* getTitle() const { return m_Title; }
    engine::ui::Button* getMusicRow() const { return m_MusicRow; }
    engine::Label* getMusicLabel() const { return m_MusicLabel; }
    engine::Sprite* getMusicOnMark() const { return m_MusicOnMark; }
    engine::Sprite* getMusicOffMark() const { return m_MusicOffMark; }
    engine::Sprite* getMusicMarker() const { return m_MusicMarker; }
    engine::ui::Button* getSoundRow() const { return m_SoundRow; }
    engine::Label* getSoundLabel() const { return m_SoundLabel; }
    engine::Sprite* getSoundOnMark() const { return m_SoundOnMark; }
    engine::Sprite* getSoundOffMark() const { return m_SoundOffMark; }
    engine::Sprite* getSoundMarker() const { return m_SoundMarker; }
    engine::ui::Button* getTipsRow() const { return m_TipsRow; }
    engine::ui::Button* getCreditsRow() const { return m_CreditsRow; }
    engine::ui::Button* getOkButton() const { return m_OkButton; }
    CreditPage* getCreditPage() const { return m_CreditPage; }
    TipSelectPage* getTipSelectPage() const { return m_TipSelectPage; }

protected:
    SettingPage() = default;

private:
    // A music or sound row with its label, marks and marker, in the box.
    engine::ui::Button* addSwitchRow(float y, const std::string& labelKey, const char* storeKey,
                                     engine::Sprite*& onMark, engine::Sprite*& offMark, engine::Sprite*& marker);
    // Moves the marker to the other mark; answers the new value (1 on, 0 off) after storing it.
    static float toggle(engine::Sprite* onMark, engine::Sprite* offMark, engine::Sprite* marker, const char* storeKey);
    void openCreditPage();

    SettingPageDelegate* m_Delegate = nullptr;
    engine::Sprite* m_SettingsBox = nullptr;
    engine::Label* m_Title = nullptr;
    engine::ui::Button* m_MusicRow = nullptr;
    engine::Label* m_MusicLabel = nullptr;
    engine::Sprite* m_MusicOnMark = nullptr;
    engine::Sprite* m_MusicOffMark = nullptr;
    engine::Sprite* m_MusicMarker = nullptr;
    engine::ui::Button* m_SoundRow = nullptr;
    engine::Label* m_SoundLabel = nullptr;
    engine::Sprite* m_SoundOnMark = nullptr;
    engine::Sprite* m_SoundOffMark = nullptr;
    engine::Sprite* m_SoundMarker = nullptr;
    engine::ui::Button* m_TipsRow = nullptr;
    engine::ui::Button* m_CreditsRow = nullptr;
    engine::ui::Button* m_OkButton = nullptr;
    CreditPage* m_CreditPage = nullptr;
    TipSelectPage* m_TipSelectPage = nullptr;
};
