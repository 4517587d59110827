// A row of three stars, shown at once or popping in one after another.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace engine {
class Node;
}

namespace railslide {

class StarsUI : public engine::Component {
 public:
  engine::Node* star_1 = nullptr;
  engine::Node* star_2 = nullptr;
  engine::Node* star_3 = nullptr;

  void SetStarsUI(int32_t starsEarned, bool playAnimation);
};

}  // namespace railslide
