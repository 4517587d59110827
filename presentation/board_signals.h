// The board's two moments every piece on it follows: the closing's final animation and the hiding
// of the surroundings once the ride is over.
#pragma once

#include "engine/core/event.h"

namespace railslide {

struct BoardSignals {
  static inline engine::Event<> OnFinalAnimation;
  static inline engine::Event<> OnDisableEnvironment;
};

}  // namespace railslide
