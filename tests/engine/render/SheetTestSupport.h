/*
 * Builds sprite sheet property lists as text, so that tests can give the frame cache geometry they
 * know in advance. A test describes its frames as plain values, makePlist turns them into one XML
 * document with the help of formatNumbers, and the caller writes the result to a file.
 */
#pragma once

#include "engine/base/Types.h"

#include <cstdio>
#include <string>
#include <vector>

namespace rendertest {

struct SheetFrame {
    std::string name;
    // Width and height are those of the upright picture even when rotated is set: a turned 20 x 12
    // frame takes up 12 x 20 pixels of the page.
    engine::Rect rect;
    engine::Vec2 offset;
    bool rotated = false;
    engine::Size sourceSize;
};

// Unused trailing values are ignored by snprintf, so a format with two numbers can leave c and d
// at zero. The text is cut at 127 characters.
inline std::string formatNumbers(const char* format, float a, float b, float c = 0, float d = 0)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, a, b, c, d);
    return text;
}

// A sheet in the XML property-list format 2 that the asset tool writes.
inline std::string makePlist(const std::string& textureFile, const std::vector<SheetFrame>& frames, int format = 2)
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
)";
    for (const SheetFrame& f : frames) {
        const engine::Rect& r = f.rect;
        // Where the trimmed picture starts in its source, counted from the top left. The offset
        // has y up, so it is subtracted for y: a 20 x 12 picture in a 30 x 20 source with offset
        // (2, -3) starts at (5 + 2, 4 + 3) = (7, 7).
        const float colorX = (f.sourceSize.width - r.size.width) / 2 + f.offset.x;
        const float colorY = (f.sourceSize.height - r.size.height) / 2 - f.offset.y;
        xml += "        <key>" + f.name + "</key>\n        <dict>\n";
        xml += "            <key>frame</key>\n            <string>" +
               formatNumbers("{{%g,%g},{%g,%g}}", r.origin.x, r.origin.y, r.size.width, r.size.height) + "</string>\n";
        xml += "            <key>offset</key>\n            <string>" +
               formatNumbers("{%g,%g}", f.offset.x, f.offset.y) + "</string>\n";
        xml +=
            std::string("            <key>rotated</key>\n            ") + (f.rotated ? "<true/>" : "<false/>") + "\n";
        xml += "            <key>sourceColorRect</key>\n            <string>" +
               formatNumbers("{{%g,%g},{%g,%g}}", colorX, colorY, r.size.width, r.size.height) + "</string>\n";
        xml += "            <key>sourceSize</key>\n            <string>" +
               formatNumbers("{%g,%g}", f.sourceSize.width, f.sourceSize.height) + "</string>\n";
        xml += "        </dict>\n";
    }
    xml += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    xml += "        <key>format</key>\n        <integer>" + std::to_string(format) + "</integer>\n";
    xml += "        <key>textureFileName</key>\n        <string>" + textureFile + "</string>\n";
    xml += "        <key>size</key>\n        <string>{64,32}</string>\n";
    xml += "    </dict>\n</dict>\n</plist>\n";
    return xml;
}

} // namespace rendertest
