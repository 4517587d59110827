// Small value types shared by the engine and the game: grid slots, world points, colours.
#pragma once

#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// A point or direction in world space; also Euler angles in degrees.
using WorldPoint = glm::vec3;

// An integer grid slot or unit grid direction.
struct GridPos {
  int32_t x = 0;
  int32_t y = 0;

  friend constexpr bool operator==(GridPos, GridPos) = default;
  friend constexpr GridPos operator+(GridPos a, GridPos b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr GridPos operator-(GridPos a, GridPos b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr GridPos operator*(int32_t k, GridPos a) { return {k * a.x, k * a.y}; }

  static constexpr GridPos Right() { return {1, 0}; }
  static constexpr GridPos Left() { return {-1, 0}; }
  static constexpr GridPos Up() { return {0, 1}; }
  static constexpr GridPos Down() { return {0, -1}; }
};

struct RGBA {
  float r = 1, g = 1, b = 1, a = 1;
  friend constexpr bool operator==(const RGBA&, const RGBA&) = default;
};

// Slot (x, y) stands at world (x, 0, y).
inline WorldPoint SlotToWorld(GridPos p) {
  return {static_cast<float>(p.x), 0.0f, static_cast<float>(p.y)};
}

// World to slot: nearest integer, exact halves to the even one (the default FP rounding mode).
inline GridPos WorldToSlot(const WorldPoint& w) {
  return {static_cast<int32_t>(std::nearbyint(w.x)), static_cast<int32_t>(std::nearbyint(w.z))};
}

// Points on the board are whole numbers, so "equal" means a squared distance below 1e-10.
inline bool SamePoint(const WorldPoint& a, const WorldPoint& b) {
  const WorldPoint d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

}  // namespace engine
