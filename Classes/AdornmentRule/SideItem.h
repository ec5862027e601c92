#pragma once

#include "AdornmentRule/AdornmentRule.h"

// A single picture beside the road: it rises from behind the horizon at a
// random distance from the road, then comes down towards the player along
// the line from the screen centre through its begin point.
class SideItem : public AdornmentRule {
public:
    explicit SideItem(Adornment* adornment);

    void getRandomImageName(std::string& name) const override;
    engine::Vec2 getImageAnchorPoint() const override;
    // Only the end's height is used: the end x follows from the begin x.
    void updateBeginEnd(const engine::Vec2& begin, const engine::Vec2& end) override;
};
