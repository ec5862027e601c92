#pragma once

#include "engine/render/LayerColor.h"

class TipPage;
class TipPageDelegate;

// The tips of a stage over the play scene before its first attempt: 80 %
// black, claiming every touch so nothing under it reacts, with one tip page
// in the in-play layout whose back button reaches the delegate.
//
// The play layer owns the overlay as its child and outlives it; the
// delegate does not own.
class TipLayer : public engine::LayerColor {
public:
    static TipLayer* create(TipPageDelegate* delegate, int stageSn);
    bool initWithStage(TipPageDelegate* delegate, int stageSn);

    TipPage* getTipPage() const { return m_TipPage; }

protected:
    TipLayer() = default;

private:
    TipPage* m_TipPage = nullptr;
};
