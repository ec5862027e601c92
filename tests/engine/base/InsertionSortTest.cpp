#include "engine/base/InsertionSort.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Equal keys keep their order: siblings of one z-order draw in the order
// they were added, opponents at one depth do not swap from frame to frame.
TEST(InsertionSort, SortsAndKeepsTheOrderOfEqualKeys)
{
    using Item = std::pair<int, char>;
    const auto byKey = [](const Item& a, const Item& b) { return a.first < b.first; };
    const struct {
        const char* name;
        std::vector<Item> items;
        std::vector<Item> expected;
    } cases[] = {
        {"empty", {}, {}},
        {"one", {{1, 'a'}}, {{1, 'a'}}},
        {"reversed", {{3, 'a'}, {2, 'b'}, {1, 'c'}}, {{1, 'c'}, {2, 'b'}, {3, 'a'}}},
        {"ties in order",
         {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {2, 'e'}},
         {{1, 'b'}, {1, 'd'}, {2, 'a'}, {2, 'c'}, {2, 'e'}}},
        {"one moved to the front", {{1, 'a'}, {2, 'b'}, {3, 'c'}, {0, 'd'}}, {{0, 'd'}, {1, 'a'}, {2, 'b'}, {3, 'c'}}},
    };
    for (auto c : cases) {
        engine::insertionSort(c.items, byKey);
        EXPECT_EQ(c.items, c.expected) << c.name;
    }
}
