// The perspective camera: view and projection in the left-handed frame, and screen conversions.
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

// Looks along its node's +z (forward), +y up, +x right, exactly as the world frame: nothing is
// mirrored between world and screen. Screen points are pixels with (0, 0) at the bottom-left
// and y growing upwards; the screen size is the engine's input state (InputState::ScreenWidth and
// ScreenHeight), which the backend keeps equal to the drawable size.
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  // Where the view's centre lands on screen, in normalised device units (0 = the middle, 1 = the
  // right or top edge): a shifted lens frames a subject off-centre without turning the camera.
  Vec2 lensShift{0.0f};
  float nearClipPlane = 0.1f;
  float farClipPlane = 200.0f;
  RGBA backgroundColor{0.55f, 0.75f, 0.95f, 1};
  // Among several active cameras the one with the lowest depth draws the scene.
  int depth = 0;

  // World to camera space (+z forward). Node scale is ignored.
  Mat4 ViewMatrix() const;
  // Camera space to clip space (OpenGL depth range -1..1).
  Mat4 ProjectionMatrix(float aspect) const;

  // `screen` = (pixel x, pixel y, distance in front of the camera along its forward axis).
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // Returns (pixel x, pixel y, distance in front of the camera along its forward axis).
  Vec3 WorldToScreenPoint(const Vec3& world) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
