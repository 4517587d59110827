// Fuzzes the save file reader: no input may crash it, and whatever it accepts must survive a
// write and a second read unchanged.
#include <cstdint>
#include <cstdlib>

#include "progress/save_codec.h"

namespace {

bool SameArray(const railslide::IntArray& a, const railslide::IntArray& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

bool SameSave(const railslide::Save& a, const railslide::Save& b) {
  return a.sMoney == b.sMoney && a.sTrain == b.sTrain && a.levelIndex == b.levelIndex &&
         SameArray(a.sTrains, b.sTrains) && SameArray(a.totalStars, b.totalStars) &&
         SameArray(a.levelOpen, b.levelOpen) &&
         (a.sTrains == a.totalStars) == (b.sTrains == b.totalStars) &&
         (a.sTrains == a.levelOpen) == (b.sTrains == b.levelOpen) &&
         (a.totalStars == a.levelOpen) == (b.totalStars == b.levelOpen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const railslide::SaveDecodeResult first = railslide::DecodeSave({data, size});
  if (!first.ok()) {
    if (first.error.empty()) std::abort();  // a refusal must say why
    return 0;
  }
  const std::vector<uint8_t> written = railslide::EncodeSave(*first.save);
  const railslide::SaveDecodeResult second = railslide::DecodeSave(written);
  if (!second.ok() || !SameSave(*first.save, *second.save)) std::abort();
  if (railslide::EncodeSave(*second.save) != written) std::abort();
  return 0;
}
