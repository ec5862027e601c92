/*
 * Lays out a title, the rows and a closing hint, then turns a tap or the Back key into one status
 * for the caller. Both ways of closing meet in finish(), which answers at most once.
 */
#include "ListNotice.h"

#include "Platform/GameServicesKit.h"
#include "engine/label/Label.h"

#include <algorithm>

namespace host {

ListNotice::ListNotice(const std::string& title, const std::vector<std::string>& rows,
                       std::function<void(int32_t status)> closed)
    : m_Rows(rows), m_Closed(std::move(closed))
{
    const engine::Size size = getRoot()->getContentSize();
    addLabel(title, size.width / 2, size.height - 70.0f, 1.2f);
    addLabel("tap or Back to close", size.width / 2, 40.0f, 0.6f);

    // Rows share the space between the title and the hint.
    const float top = size.height - 140.0f;
    const float bottom = 90.0f;
    // At a height of 640 the rows have 410 units: 5 rows get the full pitch of 44 and scale 0.8,
    // 20 rows get 20.5 and scale about 0.47.
    const float pitch = rows.empty() ? 0.0f : std::min(44.0f, (top - bottom) / static_cast<float>(rows.size()));
    const float scale = std::clamp(pitch / 44.0f, 0.35f, 0.8f);
    for (size_t i = 0; i < rows.size(); ++i) {
        addLabel(rows[i], size.width / 2, top - pitch * static_cast<float>(i), scale);
    }
}

void ListNotice::tapped()
{
    finish(GameServicesKit::StatusValid);
}

bool ListNotice::backPressed()
{
    finish(GameServicesKit::StatusErrorCanceled);
    return true;
}

void ListNotice::finish(int32_t status)
{
    if (!isOpen()) {
        return;
    }
    close();
    if (m_Closed) {
        // Moved into a local so that the callback stays alive even if it causes this notice to be
        // replaced.
        std::function<void(int32_t)> closed = std::move(m_Closed);
        closed(status);
    }
}

} // namespace host
