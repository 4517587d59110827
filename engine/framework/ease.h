// Easing curves for tweens.
#pragma once

#include <cmath>

namespace engine {

// Maps tween progress to eased progress, clamped to 0 and 1 at the ends; OutQuad turns 0.5 into
// 0.75.
enum class Ease { Linear, OutQuad, OutSine };

inline float Evaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::OutSine:
      return std::sin(t * 1.57079632679f);
  }
  return t;
}

}  // namespace engine
