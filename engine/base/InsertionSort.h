#pragma once

#include <cstddef>
#include <utility>

namespace engine {

// Sorts [first, last) so that `precedes(a, b)` items come first, keeping the
// order of items neither precedes (stable). For the per-frame sorts of
// children and of the opponents by depth: in place, so nothing is allocated
// each frame, and near-linear on a list that was in order the frame before.
template <typename Iterator, typename Precedes> void insertionSort(Iterator first, Iterator last, Precedes precedes)
{
    if (first == last) {
        return;
    }
    for (Iterator i = first + 1; i != last; ++i) {
        auto moving = std::move(*i);
        Iterator j = i;
        while (j != first && precedes(moving, *(j - 1))) {
            *j = std::move(*(j - 1));
            --j;
        }
        *j = std::move(moving);
    }
}

template <typename Container, typename Precedes> void insertionSort(Container& items, Precedes precedes)
{
    insertionSort(items.begin(), items.end(), precedes);
}

} // namespace engine
