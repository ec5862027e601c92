/*
 * Turns a title and a text into a column of labels on the notice's root. The text is wrapped
 * before anything is drawn, then gets one label per line, stepping down from below the title to
 * leave the closing hint near the bottom. Wrapping counts the string's bytes, not drawn widths.
 */
#include "MessageNotice.h"

#include <sstream>

namespace host {

namespace {

constexpr size_t LineWidth = 34;
constexpr float LinePitch = 40.0f;

} // namespace

MessageNotice::MessageNotice(const std::string& title, const std::string& text) : m_Lines(wrap(text, LineWidth))
{
    const engine::Size size = getRoot()->getContentSize();
    addLabel(title, size.width / 2, size.height * 0.72f, 1.0f);
    float y = size.height * 0.62f;
    for (const std::string& line : m_Lines) {
        addLabel(line, size.width / 2, y, 0.6f);
        y -= LinePitch;
    }
    addLabel("tap or Back to close", size.width / 2, 40.0f, 0.6f);
}

std::vector<std::string> MessageNotice::wrap(const std::string& text, size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // Each pass cuts off what fits and keeps the rest in word. With width 10,
        // "/save/games/file" has its last fitting '/' at index 5, so "/save/" becomes a line and
        // "games/file" fits the next.
        while (word.size() > width) {
            // Break a path after its last '/' that fits, else at the width.
            const size_t room = line.empty() ? width : (line.size() + 1 < width ? width - line.size() - 1 : 0);
            size_t cut = room == 0 ? std::string::npos : word.rfind('/', room - 1);
            cut = cut == std::string::npos || cut == 0 ? room : cut + 1;
            // No room beside the text already on the line: flush it and retry the word with the
            // full width.
            if (cut == 0) {
                lines.push_back(line);
                line.clear();
                continue;
            }
            line += (line.empty() ? "" : " ") + word.substr(0, cut);
            lines.push_back(line);
            line.clear();
            word.erase(0, cut);
        }
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace host
