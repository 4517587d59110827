// The save object: the six values of the progress record as the save file stores them.
#pragma once

#include <cstdint>

#include "progress/int_array.h"

namespace railslide {

// Member order is the order in the file. Arrays may be absent, and two members may hold the same
// array; the save file keeps both facts.
struct Save {
  int32_t sMoney = 0;
  IntArray sTrains;
  int32_t sTrain = 0;
  int32_t levelIndex = 0;
  IntArray totalStars;
  IntArray levelOpen;
};

}  // namespace railslide
