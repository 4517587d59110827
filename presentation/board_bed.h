// The soil bed under the whole board, so a sliding tile never uncovers the meadow below it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace railslide {

// Sits on a node with a unit-box renderer; the board fits it to each board it deals.
class BoardBed : public engine::Component {
 public:
  void Fit(engine::GridPos size);
};

}  // namespace railslide
