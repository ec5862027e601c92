#pragma once

#include "Notice.h"

#include <string>
#include <vector>

namespace host {

// A message the player must read, such as a save that could not be kept:
// a title and the text broken into lines that fit the screen. A tap or Back
// closes it.
class MessageNotice : public Notice {
public:
    MessageNotice(const std::string& title, const std::string& text);

    const std::vector<std::string>& getLines() const { return m_Lines; }
    void tapped() override { close(); }
    bool backPressed() override
    {
        close();
        return true;
    }

    // Breaks text at blanks, and a word too long for a line after a '/'
    // or anywhere, so that no line holds more than `width` characters.
    static std::vector<std::string> wrap(const std::string& text, size_t width);

private:
    std::vector<std::string> m_Lines;
};

} // namespace host
