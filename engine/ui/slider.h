// A horizontal bar showing a value from 0 to 1.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

// Drawn in its node's rectangle: the track, then the fill from the left edge to `value`.
// It shows a value; it does not take presses.
class Slider : public Component {
 public:
  RGBA backgroundColor{0.15f, 0.15f, 0.2f, 0.6f};
  RGBA fillColor{0.3f, 0.85f, 0.45f, 1};
  // "rounded" ends, or any Image picture name.
  std::string picture = "rounded";

  float Value() const { return value_; }
  // Clamped to 0..1.
  void SetValue(float value);

 private:
  float value_ = 1;
};

}  // namespace engine
