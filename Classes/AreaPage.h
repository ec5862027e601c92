#pragma once

#include "engine/scene/Node.h"

struct Stage;
class SelectStageDelegate;
class StageInfoList;

namespace engine {
class Label;
namespace ui {
class Button;
}
} // namespace engine

// The stage list's default page: an area's title, arrows that slide to the
// previous or next unlocked area, and the area's column of cards. The page
// is a plain node placed at (w/2, 0); the scene graph owns its parts, and the
// delegate (the stage list) outlives it.
class AreaPage : public engine::Node {
public:
    static constexpr float SlideDuration = 0.25f;

    // `stage` may be null: the page then opens on the last area reached.
    static AreaPage* create(SelectStageDelegate* delegate, Stage* stage);
    bool init(SelectStageDelegate* delegate, Stage* stage);

    void nextArea(engine::Ref* sender);
    void prevArea(engine::Ref* sender);
    // Shows the area holding `stage`; the latest area reached is left as it is.
    void showArea(Stage* stage);
    // Redraws the column's stars for the current speed.
    void switchSpeedMode();
    // Rebuilds the column's cards.
    void refresh();

    int getAreaIndex() const { return m_AreaIndex; }
    bool isSwitching() const { return m_Switching; }
    engine::ui::Button* getLeftArrow() const { return m_LeftArrow; }
    engine::ui::Button* getRightArrow() const { return m_RightArrow; }
    engine::Label* getTitle() const { return m_Title; }
    StageInfoList* getStageInfoList() const { return m_StageInfoList; }

protected:
    AreaPage() = default;
    // Only the initialiser with arguments makes a usable AreaPage.
    using engine::Node::init;

private:
    // Steps the index by +1 or -1 to the next unlocked area and slides its column in.
    void slideTo(int direction);
    // Shows the area's name, shrunk when it would run out of its box onto the arrows.
    void setTitle(int areaIndex);

    engine::ui::Button* m_LeftArrow = nullptr;
    engine::ui::Button* m_RightArrow = nullptr;
    engine::Label* m_Title = nullptr;
    StageInfoList* m_StageInfoList = nullptr;
    int m_AreaIndex = 0;
    SelectStageDelegate* m_Delegate = nullptr;
    bool m_Switching = false;
    // The widest title that stays inside the title box.
    float m_TitleRoom = 0.0f;
};
