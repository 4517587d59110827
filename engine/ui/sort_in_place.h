// A stable sort that needs no buffer, for the interface's short per-frame lists.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Insertion sort: equal elements keep their order, and nothing is allocated (std::stable_sort
// takes a temporary buffer). Fine for the few canvases and buttons of a screen.
template <typename T, typename Less>
void StableSortInPlace(std::vector<T>& items, Less less) {
  for (size_t i = 1; i < items.size(); ++i) {
    T item = items[i];
    size_t j = i;
    for (; j > 0 && less(item, items[j - 1]); --j) items[j] = items[j - 1];
    items[j] = item;
  }
}

}  // namespace engine
