// Canvas scaling and registration.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace engine {

float Canvas::ScaleFactor(int screenWidth, int screenHeight) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 ||
      screenHeight <= 0)
    return 1.0f;
  const float byWidth = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
  const float byHeight = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
  Engine* engine = Engine::CurrentOrNull();
  const float player = engine ? engine->Ui().InterfaceScale() : 1.0f;
  if (expand) return std::exp2(std::min(byWidth, byHeight)) * player;
  return std::exp2(byWidth + (byHeight - byWidth) * matchWidthOrHeight) * player;
}

Vec2 Canvas::Size() const {
  const InputState& in = Engine::Current().Input();
  const float s = ScaleFactor(in.ScreenWidth(), in.ScreenHeight());
  return {static_cast<float>(in.ScreenWidth()) / s, static_cast<float>(in.ScreenHeight()) / s};
}

void Canvas::OnEnable() {
  UiSystem& ui = Engine::Current().Ui();
  ui.Register(this);
  const InputState& in = Engine::Current().Input();
  // Lays out at once instead of waiting for the next pass.
  ui.UpdateLayout(in.ScreenWidth(), in.ScreenHeight());
}

void Canvas::OnDisable() {
  Engine::Current().Ui().Unregister(this);
}

}  // namespace engine
