// The frame-rate overlay of development builds: a smoothed read-out, green when smooth.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace engine {
class Canvas;
class Text;
}  // namespace engine

namespace railslide {

class DebugCanvas : public engine::Component {
 public:
  engine::Canvas* thisCanvas = nullptr;
  engine::Text* fpsText = nullptr;
  int32_t targetFPS = 30;
  float deltaTime = 0;  // smoothed frame time, seconds

  void ToggleFpsCounter();

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace railslide
