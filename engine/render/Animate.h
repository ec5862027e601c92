#pragma once

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Animation.h"

namespace engine {

class Sprite;

// Plays an Animation on a Sprite: duration = delay x frames x loops; the
// last frame stays when it ends.
//
// Retains the animation; the target is the sprite it runs on (not retained).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return m_Animation.get(); }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    explicit Animate(Animation* animation);

    RefPtr<Animation> m_Animation;
    RefPtr<SpriteFrame> m_OriginalFrame;
    Sprite* m_Sprite = nullptr;
    int m_ShownIndex = -1;
};

} // namespace engine
