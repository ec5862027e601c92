#pragma once

#include "AdornmentRule/AdornmentRule.h"

// A picture lining a road edge, from the horizon to just off the screen's
// side; drawn for the left edge and mirrored on the right.
class SideCover : public AdornmentRule {
public:
    explicit SideCover(Adornment* adornment);

    void getRandomImageName(std::string& name) const override;
    // Near the picture's bottom right: that corner runs along the road edge.
    engine::Vec2 getImageAnchorPoint() const override;
};
