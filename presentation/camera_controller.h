// Camera framing: moves the camera, keeping its tilt, so that a board of any size fills the screen.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/types.h"
#include "engine/framework/tween.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Camera;
}  // namespace engine

namespace railslide {

class BoardModel;

class CameraController : public engine::Component {
 public:
  // Seconds of travel per world unit of camera movement.
  float oneUnitMoveTime = 0.1f;
  engine::Camera* cameraRef = nullptr;
  // The part of the screen (pixels, y up) the board may cover; the whole screen when unset. The
  // heads-up display answers it, so no bar of it ever hides a slot.
  std::function<engine::ScreenRect()> boardArea;
  // The board built, whose stations it keeps in view too, and whether it is solved (fading out);
  // the board controller answers both.
  std::function<const BoardModel*()> boardModel;
  std::function<bool()> boardSolved;

  // Set at creation and never cleared; a dead one reads empty.
  static inline engine::Handle<CameraController> instance;
  // Camera height over the world width the screen spans at that distance; measured at creation
  // and again whenever the window is resized.
  static inline float heightToWidthRelation = 1.0f;

  // Glides (or, without `smothTransition` or with reduced motion, jumps) to frame the board. A
  // camera that is not tilted down cannot frame it and stays where it is.
  static void Init(engine::WorldPoint levelCenter, engine::GridPos levelSize, bool smothTransition);

  // Where the camera frames a board: the classic place when the whole board shows inside the
  // board area from there, otherwise the lowest place, at the same tilt, from which it does.
  engine::WorldPoint FramingTarget(engine::WorldPoint levelCenter, engine::GridPos levelSize) const;
  engine::ScreenRect BoardArea() const;
  // The board and its two stations on screen (pixels, y up) while a board is in play.
  static std::optional<engine::ScreenRect> BoardOnScreen();

  void OnCreate() override;
  void OnUpdate() override;

 private:
  void MeasureScreen();
  const BoardModel* Model() const { return boardModel ? boardModel() : nullptr; }

  static constexpr int kSettleFrames = 3;
  uint32_t screenVersion_ = 0;
  int settling_ = 0;
  engine::ScreenRect lastArea_;
  bool framed_ = false;
  engine::WorldPoint lastCenter_{0, 0, 0};
  engine::GridPos lastSize_{0, 0};
  std::array<engine::GridPos, 2> framedStations_{};
  engine::TweenId glide_;
};

}  // namespace railslide
