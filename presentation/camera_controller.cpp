// Camera framing: the height-to-width factor at creation and the glide to each new board.
#include "presentation/camera_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/framework/tween.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace railslide {

void CameraController::OnCreate() {
  instance = this;
  cameraRef = node().GetComponent<engine::Camera>();
  screenVersion_ = engine::Engine::Current().Input().ScreenVersion();
  MeasureScreen();
}

void CameraController::MeasureScreen() {
  if (!cameraRef) return;
  const float h = node().Position().y;
  const engine::InputState& input = engine::Engine::Current().Input();
  const engine::Vec3 p0 = cameraRef->ScreenToWorldPoint({0, 0, h});
  const engine::Vec3 p1 = cameraRef->ScreenToWorldPoint(
      {static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight()), h});
  const float relation = h / (p1.x - p0.x);
  // A screen of no width (or a camera at height 0) gives no usable factor; keep the last one.
  if (std::isfinite(relation) && relation != 0) heightToWidthRelation = relation;
}

void CameraController::Init(engine::WorldPoint levelCenter, engine::GridPos levelSize, bool smothTransition) {
  CameraController* self = instance.Get();
  if (!self) return;
  engine::Node& camera = self->node();
  const int32_t m = std::max(levelSize.x, levelSize.y);
  const float H = (static_cast<float>(m) + 1.5f) * heightToWidthRelation;
  const float pitch = camera.EulerAngles().x;
  // Only a camera tilted down sees the board; at no tilt the view never meets the ground.
  if (!(pitch > 0.0f && pitch < 180.0f)) {
    engine::Log::Warning("CameraController: the camera is not tilted down (pitch " + std::to_string(pitch) +
                         "), so it cannot frame the board");
    return;
  }
  const float k = std::tan((90.0f - pitch) * 0.017453292f);
  const engine::WorldPoint target{levelCenter.x, H, levelCenter.z - (H * k - 1.1f)};
  const float d = glm::distance(camera.Position(), target);
  self->framed_ = true;
  self->lastCenter_ = levelCenter;
  self->lastSize_ = levelSize;
  if (d == 0) return;
  if (smothTransition) {
    self->glide_ = engine::Tweens::Move(camera, target, d * self->oneUnitMoveTime);
  } else {
    camera.SetPosition(target);
  }
}

void CameraController::OnUpdate() {
  // A desktop window can be resized: measure the new screen and frame the board again at once.
  const uint32_t version = engine::Engine::Current().Input().ScreenVersion();
  if (version == screenVersion_) return;
  screenVersion_ = version;
  MeasureScreen();
  if (!framed_) return;
  engine::Tweens::Cancel(glide_);
  Init(lastCenter_, lastSize_, false);
}

}  // namespace railslide
