#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "engine/render/SpriteFrame.h"

#include <string>
#include <vector>

namespace engine {

// A list of frames shown one after the other, `delayPerUnit` seconds each,
// `loops` times over.
//
// Retains its frames; Animate actions retain the animation they play.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops = 1);
    // Frames looked up in the SpriteFrameCache; unknown names are left out (the cache logs them).
    static Animation* createWithSpriteFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                                 unsigned int loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    void addSpriteFrameWithName(const std::string& name);
    const Vector<SpriteFrame*>& getFrames() const { return m_Frames; }

    void setDelayPerUnit(float delay) { m_DelayPerUnit = delay; }
    float getDelayPerUnit() const { return m_DelayPerUnit; }
    void setLoops(unsigned int loops) { m_Loops = loops; }
    unsigned int getLoops() const { return m_Loops; }
    // Seconds for one loop.
    float getDuration() const { return m_DelayPerUnit * static_cast<float>(m_Frames.size()); }
    // Whether Animate puts the sprite's earlier frame back when it stops.
    void setRestoreOriginalFrame(bool restore) { m_RestoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_RestoreOriginalFrame; }

private:
    Animation() = default;

    Vector<SpriteFrame*> m_Frames;
    float m_DelayPerUnit = 0.0f;
    unsigned int m_Loops = 1;
    bool m_RestoreOriginalFrame = false;
};

} // namespace engine
