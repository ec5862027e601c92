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
    // or anywhere between two characters, so that no line takes more than
    // `width` columns (a character takes one, a wide East Asian one two).
    static std::vector<std::string> wrap(const std::string& text, size_t width);

    struct Layout {
        std::vector<std::string> lines;
        float scale = 1.0f; // of the text, against its usual size
        float pitch = 0.0f; // from one line to the next
    };
    // The lines and their size such that all of them fit between the first
    // line's height `top` and the last's `bottom`: a long text is drawn
    // smaller rather than run off the screen, since its end often says
    // where the save went.
    static Layout layOut(const std::string& text, float top, float bottom);

private:
    std::vector<std::string> m_Lines;
};

} // namespace host
