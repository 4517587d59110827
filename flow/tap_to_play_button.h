// The pressable area of the tap-to-play overlay.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_down_handler.h"

namespace railslide {

class GameController;

class TapToPlayButton : public engine::Component, public engine::PointerDownHandler {
 public:
  GameController* flow = nullptr;
  void OnPointerDown() override;
};

}  // namespace railslide
