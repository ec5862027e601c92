#include "MessageNotice.h"

#include <cstddef>
#include <sstream>
#include <string_view>

namespace host {

namespace {

constexpr size_t LineWidth = 34;
constexpr float LinePitch = 40.0f;
constexpr float TextScale = 0.6f;
constexpr float FooterY = 40.0f;
// Below this the text would no longer be readable; the middle goes instead.
constexpr float SmallestScale = 0.4f;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Columns of the character starting at text[at], and its length in bytes.
size_t columnsAt(std::string_view text, size_t at, size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    while (at + length < text.size() && isContinuation(static_cast<unsigned char>(text[at + length]))) {
        ++length;
    }
    // Three bytes and more are the scripts drawn wide (U+0800 up), bar a few.
    return lead >= 0xE0 ? 2 : 1;
}

size_t columnsOf(std::string_view text)
{
    size_t columns = 0;
    for (size_t at = 0, length = 0; at < text.size(); at += length) {
        columns += columnsAt(text, at, length);
    }
    return columns;
}

// Bytes of the longest start of text within `columns`, never inside a
// character; at least one character when `atLeastOne`.
size_t bytesWithin(std::string_view text, size_t columns, bool atLeastOne)
{
    size_t used = 0;
    size_t at = 0;
    for (size_t length = 0; at < text.size(); at += length) {
        const size_t next = columnsAt(text, at, length);
        if (used + next > columns && !(atLeastOne && at == 0)) {
            break;
        }
        used += next;
    }
    return at;
}

} // namespace

MessageNotice::MessageNotice(const std::string& title, const std::string& text)
{
    const engine::Size size = getRoot()->getContentSize();
    const float top = size.height * 0.62f;
    const Layout layout = layOut(text, top, FooterY + LinePitch);
    m_Lines = layout.lines;
    addLabel(title, size.width / 2, size.height * 0.72f, 1.0f);
    float y = top;
    for (const std::string& line : m_Lines) {
        addLabel(line, size.width / 2, y, TextScale * layout.scale);
        y -= layout.pitch;
    }
    addLabel("tap or Back to close", size.width / 2, FooterY, TextScale);
}

MessageNotice::Layout MessageNotice::layOut(const std::string& text, float top, float bottom)
{
    const auto fits = [top, bottom](size_t lines, float pitch) {
        return lines <= 1 || static_cast<float>(lines - 1) * pitch <= top - bottom;
    };
    Layout layout;
    for (layout.scale = 1.0f;; layout.scale *= 0.9f) {
        layout.pitch = LinePitch * layout.scale;
        layout.lines = wrap(text, static_cast<size_t>(static_cast<float>(LineWidth) / layout.scale));
        if (fits(layout.lines.size(), layout.pitch) || layout.scale * 0.9f < SmallestScale) {
            break;
        }
    }
    if (!fits(layout.lines.size(), layout.pitch)) {
        // The first line and as much of the end as fits.
        const auto rows = static_cast<size_t>((top - bottom) / layout.pitch) + 1;
        std::vector<std::string> kept = {layout.lines.front(), "..."};
        kept.insert(kept.end(), layout.lines.end() - static_cast<std::ptrdiff_t>(rows - 2), layout.lines.end());
        layout.lines = std::move(kept);
    }
    return layout;
}

std::vector<std::string> MessageNotice::wrap(const std::string& text, size_t width)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        while (columnsOf(word) > width) {
            // Break a path after its last '/' that fits, else at the width.
            const size_t used = columnsOf(line);
            const size_t room = line.empty() ? width : (used + 1 < width ? width - used - 1 : 0);
            const size_t fitting = bytesWithin(word, room, line.empty());
            size_t cut = fitting == 0 ? std::string::npos : word.rfind('/', fitting - 1);
            cut = cut == std::string::npos || cut == 0 ? fitting : cut + 1;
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
        if (!line.empty() && columnsOf(line) + 1 + columnsOf(word) > width) {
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
