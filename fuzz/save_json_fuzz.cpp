// Fuzzes the save tool's JSON input: no input may crash it or make it throw, a refusal says why in
// one bounded line, and what it accepts comes back unchanged through the JSON the tool prints.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/save/save_json.h"

namespace {

bool SameArray(const railslide::IntArray& a, const railslide::IntArray& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const railslide::SaveJsonResult first = railslide::SaveFromJson(text);
  if (!first.save) {
    if (first.error.empty() || first.error.size() > 400 ||
        first.error.find('\n') != std::string::npos)
      std::abort();
    return 0;
  }
  const railslide::SaveJsonResult second =
      railslide::SaveFromJson(railslide::SaveToJson(*first.save));
  if (!second.save) std::abort();
  const railslide::Save& a = *first.save;
  const railslide::Save& b = *second.save;
  if (a.sMoney != b.sMoney || a.sTrain != b.sTrain || a.levelIndex != b.levelIndex ||
      !SameArray(a.sTrains, b.sTrains) || !SameArray(a.totalStars, b.totalStars) ||
      !SameArray(a.levelOpen, b.levelOpen))
    std::abort();
  return 0;
}
