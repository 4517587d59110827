// The soil bed under the whole board, so a sliding tile never uncovers the meadow below it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace railslide {

// Sits on a node with a unit-box renderer and follows the board's size whenever it changes.
class BoardBed : public engine::Component {
 public:
  void OnUpdate() override;

 private:
  engine::GridPos size_{0, 0};
};

}  // namespace railslide
