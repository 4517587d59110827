// Trail point bookkeeping.
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/render_world.h"

namespace engine {

// Keeps a time-stamped path of the node in points_ and turns a point's age into colour and width.
// OnLateUpdate drops expired points first, then, while emitting, moves the head and perhaps adds a
// point. Disabling only takes the trail out of the render world, so points_ survives until Clear
// or expiry.
void TrailRenderer::Clear() {
  points_.clear();
  hasHead_ = false;
}

float TrailRenderer::AgeOf(const Point& p) const {
  return static_cast<float>(Time::time() - p.time);
}

RGBA TrailRenderer::ColorAt(float age) const {
  // A `time` of zero or less yields the end value instead of dividing by zero; with 0.6, age 0.3
  // gives t = 0.5.
  const float t = time > 0 ? std::clamp(age / time, 0.0f, 1.0f) : 1.0f;
  return {startColor.r + (endColor.r - startColor.r) * t,
          startColor.g + (endColor.g - startColor.g) * t,
          startColor.b + (endColor.b - startColor.b) * t,
          startColor.a + (endColor.a - startColor.a) * t};
}

float TrailRenderer::WidthAt(float age) const {
  const float t = time > 0 ? std::clamp(age / time, 0.0f, 1.0f) : 1.0f;
  return startWidth + (endWidth - startWidth) * t;
}

void TrailRenderer::OnLateUpdate() {
  const double now = Time::time();
  // Points are in time order, so the expired ones are a prefix.
  const auto firstLive = std::find_if(points_.begin(), points_.end(), [&](const Point& p) {
    return now - p.time <= static_cast<double>(time);
  });
  points_.erase(points_.begin(), firstLive);
  // Expiry has already run, so a trail that stops emitting still ages away.
  if (!emitting) return;
  const Vec3 here = node().Position();
  head_ = here;
  hasHead_ = true;
  if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance) {
    points_.push_back({here, now});
  }
}

void TrailRenderer::OnEnable() {
  Engine::Current().Render().Add(this);
}
void TrailRenderer::OnDisable() {
  Engine::Current().Render().Remove(this);
}

}  // namespace engine
