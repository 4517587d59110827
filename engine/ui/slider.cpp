// Slider value.
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Holds value_ within 0..1; NaN becomes 0 because std::clamp would not filter it.
void Slider::SetValue(float value) {
  value_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

}  // namespace engine
