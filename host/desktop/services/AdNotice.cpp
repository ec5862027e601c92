/*
 * Shows a placeholder advertisement that closes itself when its time is up. The constructor lays
 * out the labels; each tick then lowers the time left and either refreshes the number or closes
 * the notice and reports the end.
 */
#include "AdNotice.h"

#include "engine/label/Label.h"

#include <cmath>

namespace host {

AdNotice::AdNotice(const std::string& placementId, float seconds, const std::string& ending,
                   std::function<void()> finished)
    : m_SecondsLeft(seconds), m_Finished(std::move(finished))
{
    const engine::Size size = getRoot()->getContentSize();
    addLabel("Advertisement", size.width / 2, size.height * 0.66f, 1.2f);
    addLabel("placement: " + placementId, size.width / 2, size.height * 0.58f, 0.8f);
    m_Countdown = addLabel("", size.width / 2, size.height * 0.45f, 1.6f);
    addLabel("it will end: " + ending, size.width / 2, size.height * 0.33f, 0.7f);
    showCountdown();
}

void AdNotice::tick(float dt)
{
    m_SecondsLeft -= dt;
    if (m_SecondsLeft > 0.0f) {
        showCountdown();
        return;
    }
    close();
    // Last: the owner may drop this notice from inside the call.
    if (m_Finished) {
        // Moved into a local so that the callable outlives this notice if the call destroys it.
        std::function<void()> finished = std::move(m_Finished);
        finished();
    }
}

void AdNotice::showCountdown()
{
    // Rounds up, so 2.1 seconds left shows 3 and 0.4 shows 1.
    const int shown = static_cast<int>(std::ceil(std::max(m_SecondsLeft, 0.0f)));
    // m_Shown starts at -1, which no countdown value equals, so the first call sets the label.
    if (shown == m_Shown || m_Countdown == nullptr) {
        return;
    }
    m_Shown = shown;
    m_Countdown->setString(std::to_string(shown));
}

} // namespace host
