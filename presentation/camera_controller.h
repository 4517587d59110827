// Camera framing: moves the camera, keeping its tilt, so that a board of any size fills the screen.
#pragma once

#include "engine/core/component.h"
#include "engine/framework/tween.h"
#include "engine/core/object.h"
#include "engine/core/types.h"

namespace engine {
class Camera;
}  // namespace engine

namespace railslide {

class CameraController : public engine::Component {
 public:
  // Seconds of travel per world unit of camera movement.
  float oneUnitMoveTime = 0.1f;
  engine::Camera* cameraRef = nullptr;

  // Set at creation and never cleared; a dead one reads empty.
  static inline engine::Handle<CameraController> instance;
  // Camera height over the world width the screen spans at that distance; measured at creation
  // and again whenever the window is resized.
  static inline float heightToWidthRelation = 1.0f;

  // Glides (or, without `smothTransition`, jumps) to frame the board. A camera that is not tilted
  // down cannot frame it and stays where it is.
  static void Init(engine::WorldPoint levelCenter, engine::GridPos levelSize, bool smothTransition);

  void OnCreate() override;
  void OnUpdate() override;

 private:
  void MeasureScreen();

  uint32_t screenVersion_ = 0;
  bool framed_ = false;
  engine::WorldPoint lastCenter_{0, 0, 0};
  engine::GridPos lastSize_{0, 0};
  engine::TweenId glide_;
};

}  // namespace railslide
