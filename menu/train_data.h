// One shop vehicle's price and whether it was bought.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace railslide {

// On the vehicle's node in the menu's row; the shop reads its world x to glide the camera there.
class TrainData : public engine::Component {
 public:
  bool bought = false;
  int32_t price = 0;  // list price; the shop shows and charges three times this
  // The offer's words, naming the vehicle by its kind (a text for the catalogues).
  const char* offerText = "Get that bike for:";
};

}  // namespace railslide
