#pragma once

#include "engine/base/Types.h"

#include <string>
#include <vector>

class TipPage;

namespace engine {
class Node;
}

// Where a point of a node, given as a fraction of its box, lands on the screen.
engine::Vec2 worldAt(const engine::Node* node, const engine::Vec2& fraction);

// Checks that the page sits where its layout puts it on a 640 x 1136 screen,
// with the page's origin at (320, 0).
void expectTipPageLayout(const TipPage* page, bool inGame);

// The title and the text the page shows now.
struct ShownTip {
    std::string title;
    std::string text;
    bool operator==(const ShownTip&) const = default;
};
ShownTip shownTip(const TipPage* page);
// The title and text of a tip list's entry, numbered from 1 ("base" or "monster").
ShownTip expectedTip(const std::string& list, int n);
