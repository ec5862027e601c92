#pragma once

#include "Notice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

// The local game services' screen of leaderboards or achievements: a title
// and one row per entry, scaled to fit the design height. A tap closes it
// with the status "valid", Back with "canceled"; `closed` then runs on the
// main thread.
class ListNotice : public Notice {
public:
    ListNotice(const std::string& title, const std::vector<std::string>& rows,
               std::function<void(int32_t status)> closed);

    const std::vector<std::string>& getRows() const { return m_Rows; }
    void tapped() override;
    bool backPressed() override;

private:
    void finish(int32_t status);

    std::vector<std::string> m_Rows;
    std::function<void(int32_t)> m_Closed;
};

} // namespace host
