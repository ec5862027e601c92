#pragma once

#include "AdornmentRule/AdornmentRule.h"

// A single picture on the road: it starts near the road's centre on the
// horizon and spreads out from the centre as it comes closer, by the same
// factor as the path it is given.
class RoadItem : public AdornmentRule {
public:
    explicit RoadItem(Adornment* adornment);

    void getRandomImageName(std::string& name) const override;
    engine::Vec2 getImageAnchorPoint() const override;
    void updateBeginEnd(const engine::Vec2& begin, const engine::Vec2& end) override;
};
