// Frame-rate smoothing and colour.
#include "devtools/debug_canvas.h"

#include <cmath>
#include <string>

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace railslide {

void DebugCanvas::OnStart() {
  if (!engine::Time::isDevelopmentBuild()) {
    node().Destroy();
    return;
  }
  if (thisCanvas) thisCanvas->SetEnabled(true);
  engine::Time::SetTargetFrameRate(targetFPS);
}

void DebugCanvas::OnUpdate() {
  // OnStart may already have asked for this node to be destroyed, and an update can still arrive
  // after that.
  if (IsDestroying()) return;
  if (engine::Input::GetKeyDown(engine::Key::F3)) ToggleFpsCounter();
  // Real frame time: a paused game (time scale 0) still has a frame rate.
  deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f;
  // Guards the division below while the average is still zero.
  if (!fpsText || deltaTime <= 0) return;
  const float fps = 1.0f / deltaTime;
  // Rounded up for display, while the colour test uses the exact rate: 23.5 reads as 24 but is
  // red.
  fpsText->text = "FPS: " + std::to_string(static_cast<int64_t>(std::ceil(fps)));
  fpsText->color = fps < 24 ? engine::RGBA{1, 0, 0, 1} : engine::RGBA{0, 1, 0, 1};
}

// Switches only the text's node; OnUpdate goes on averaging whether or not the text is shown.
void DebugCanvas::ToggleFpsCounter() {
  if (fpsText) fpsText->node().SetActive(!fpsText->node().ActiveSelf());
}

}  // namespace railslide
