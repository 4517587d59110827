// A ribbon left behind a moving node: points recorded each frame, fading and thinning with age.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

// Points are recorded in OnLateUpdate (after tweens and routines moved the node this frame) from
// the node's world position, stamped with scaled game time, so a fixed-step run records the same
// trail every time. A point older than `time` seconds is dropped.
class TrailRenderer : public Component {
 public:
  struct Point {
    Vec3 position{0};
    double time = 0;  // Time::time() when recorded
  };

  float time = 0.6f;        // lifetime of a point, game seconds
  float startWidth = 0.2f;  // at the head (age 0), world units
  float endWidth = 0.0f;    // at the tail (age == time)
  RGBA startColor{1, 1, 1, 1};
  RGBA endColor{1, 1, 1, 0};
  float minVertexDistance = 0.05f;  // a new point only after moving this far
  bool emitting = true;

  // Drops every point: the next recorded frame starts a new ribbon.
  void Clear();
  const std::vector<Point>& Points() const { return points_; }
  size_t PositionCount() const { return points_.size(); }
  // The node's position at the last recorded frame: the ribbon runs from here back along Points().
  bool HasHead() const { return hasHead_; }
  const Vec3& Head() const { return head_; }

  // Age 0..time mapped onto the colour and width ramps (clamped outside).
  RGBA ColorAt(float age) const;
  float WidthAt(float age) const;
  float AgeOf(const Point& p) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;

 private:
  std::vector<Point> points_;
  Vec3 head_{0};
  bool hasHead_ = false;
};

}  // namespace engine
