// The progress arrays: shared between the record and the save object, read and written by index.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace railslide {

// Shared rather than copied: a save hands the record's arrays to the save object as they are, and
// a load makes the record point at the arrays just read. A null pointer is an absent array.
using IntArray = std::shared_ptr<std::vector<int32_t>>;

// Writes past this index are refused. The progress arrays hold one entry per level or vehicle;
// the cap stops an index taken from a hostile save file from growing an array to gigabytes.
inline constexpr int64_t kMaxArrayIndex = 1 << 20;

// The entry at `index`, or 0 when the array is absent or too short (or the index negative): a save
// file may hold shorter arrays than the content expects.
int32_t ReadAt(const IntArray& array, int64_t index);

// Stores `value` at `index`, creating or growing the array with zeros as needed. Returns false
// (and changes nothing) for a negative index or one beyond kMaxArrayIndex.
bool WriteAt(IntArray& array, int64_t index, int32_t value);

IntArray MakeIntArray(std::vector<int32_t> values);

}  // namespace railslide
