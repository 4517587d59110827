// Bounds-safe access to the progress arrays.
#include "progress/int_array.h"

namespace railslide {

int32_t ReadAt(const IntArray& array, int64_t index) {
  if (!array || index < 0 || index >= static_cast<int64_t>(array->size())) return 0;
  return (*array)[static_cast<size_t>(index)];
}

bool WriteAt(IntArray& array, int64_t index, int32_t value) {
  if (index < 0 || index > kMaxArrayIndex) return false;
  if (!array) array = std::make_shared<std::vector<int32_t>>();
  const auto at = static_cast<size_t>(index);
  // Resize in place so every holder of the shared array sees the longer one.
  if (at >= array->size()) array->resize(at + 1, 0);
  (*array)[at] = value;
  return true;
}

IntArray MakeIntArray(std::vector<int32_t> values) {
  return std::make_shared<std::vector<int32_t>>(std::move(values));
}

}  // namespace railslide
