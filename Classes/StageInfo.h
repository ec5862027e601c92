#pragma once

#include "Manager/SpeedMode.h"
#include "engine/base/Vector.h"
#include "engine/scene/Node.h"

#include <array>

struct Stage;
class SelectStageDelegate;

namespace engine {
class Label;
class Sprite;
namespace ui {
class Button;
}
} // namespace engine

// One stage card: the stage's name with its stars for a speed, or a lock;
// special stages show a success mark or a best time instead of stars. Used
// on the area page and at the top of the buff page. The scene graph owns the
// card's parts; the stage is StageManager's and the delegate outlives the card.
class StageInfo : public engine::Node {
public:
    static StageInfo* create();
    bool init() override;

    Stage* getStage() const { return m_Stage; }
    // Keeps the stage, shows its name, then its stars.
    void setStage(Stage* stage, int starCount, SpeedMode speed);
    void refreshStar(int starCount, SpeedMode speed);
    void setStarVisible(bool visible);
    void setSuccessVisible(bool visible);
    // Shows the record label with a time in milliseconds as mm:ss.mmm.
    void setRecordVisible(int milliseconds);
    // The locked look; the card forgets its stage.
    void lock();
    void unlock();
    // Enables or disables the card button only.
    void setEnabled(bool enabled);
    void setDelegate(SelectStageDelegate* delegate) { m_Delegate = delegate; }
    // Builds the timeline of the stage shown, before play.
    void createStageData();
    // The card button.
    void selectStage(engine::Ref* sender);

    engine::ui::Button* getCardButton() const { return m_CardButton; }
    engine::Sprite* getLock() const { return m_Lock; }
    engine::Label* getNameLabel() const { return m_Name; }
    engine::Sprite* getStar(int index) const { return m_Stars.at(index); }
    engine::Label* getSuccessLabel() const { return m_Success; }
    engine::Label* getRecordLabel() const { return m_Record; }
    engine::Sprite* getStarStrip() const { return m_StarStrip; }

protected:
    StageInfo() = default;

private:
    // Long names shrink to end before the stars, the success mark or the
    // record, whichever shows; the name keeps its anchor.
    void fitName();
    // Left edge of what the card shows at its right end, in button coordinates.
    float rightEdge(bool stars, bool success, bool record) const;
    // One size for every stage name of the catalogue: the largest at which
    // each name fits its card's room in at most two lines.
    float sharedNameScale() const;

    engine::ui::Button* m_CardButton = nullptr;
    engine::Sprite* m_Lock = nullptr;
    engine::Label* m_Name = nullptr;
    engine::Vector<engine::Sprite*> m_Stars;
    SelectStageDelegate* m_Delegate = nullptr;
    Stage* m_Stage = nullptr;
    engine::Label* m_Success = nullptr;
    engine::Label* m_Record = nullptr;
    engine::Sprite* m_StarStrip = nullptr;
    // The speed of the last star refresh; slow shows the first star only.
    SpeedMode m_SpeedMode = Speed1x;
};
