#pragma once

#include "Notice.h"

#include <functional>

namespace host {

// The rewarded advertisement's stand-in: a notice that counts down whole
// seconds of frame time (so a test's fixed steps drive it exactly), closes
// itself at 0 and then calls `finished` on the main thread. Taps and Back do
// nothing while it runs, as with a real rewarded video.
class AdNotice : public Notice {
public:
    AdNotice(const std::string& placementId, float seconds, const std::string& ending, std::function<void()> finished);

    float getSecondsLeft() const { return m_SecondsLeft; }
    bool backPressed() override { return true; }

protected:
    void tick(float dt) override;

private:
    void showCountdown();

    float m_SecondsLeft;
    int m_Shown = -1;
    engine::Label* m_Countdown = nullptr;
    std::function<void()> m_Finished;
};

} // namespace host
