// Base of drawable interface elements: a colour and whether it catches presses.
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

class Graphic : public Component {
 public:
  RGBA color{1, 1, 1, 1};
  // Catches presses within its rectangle (they go to the nearest Button or pointer-down handler on
  // this node or above it). Hidden behind anything drawn later that catches them too.
  bool raycastTarget = true;

  float Alpha() const { return color.a; }
  void SetAlpha(float alpha) { color.a = alpha; }
};

}  // namespace engine
