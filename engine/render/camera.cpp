// Camera matrices and screen conversions.
#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/render/render_world.h"

namespace engine {
namespace {

// Builds the camera's matrices and converts points between pixels and the world. Both conversions
// use the node's position and rotation, the vertical field of view and the current screen size,
// and must stay inverses of each other. A screen size below 1 counts as 1, which keeps the
// divisions finite.
Vec2 ScreenSize() {
  const InputState& in = Engine::Current().Input();
  return {static_cast<float>(in.ScreenWidth() > 0 ? in.ScreenWidth() : 1),
          static_cast<float>(in.ScreenHeight() > 0 ? in.ScreenHeight() : 1)};
}

}  // namespace

Mat4 Camera::ViewMatrix() const {
  // Rotates first, then translates; the inverse undoes both.
  const Mat4 world =
      glm::translate(Mat4(1.0f), node().Position()) * glm::mat4_cast(node().Rotation());
  return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  Mat4 m = glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
  // Clip w is the depth in front of the camera, so these add the shift after the divide.
  m[2][0] = lensShift.x;
  m[2][1] = lensShift.y;
  return m;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec2 size = ScreenSize();
  const float ndcX = 2.0f * screen.x / size.x - 1.0f - lensShift.x;
  const float ndcY = 2.0f * screen.y / size.y - 1.0f - lensShift.y;
  const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f) * screen.z;
  const Vec3 local(ndcX * halfHeight * (size.x / size.y), ndcY * halfHeight, screen.z);
  return node().Position() + node().Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec2 size = ScreenSize();
  const Vec3 local = glm::inverse(node().Rotation()) * (world - node().Position());
  if (std::fabs(local.z) < 1e-12f) return {size.x * 0.5f, size.y * 0.5f, 0};
  const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f) * local.z;
  const float ndcX = local.x / (halfHeight * (size.x / size.y)) + lensShift.x;
  const float ndcY = local.y / halfHeight + lensShift.y;
  return {(ndcX + 1.0f) * 0.5f * size.x, (ndcY + 1.0f) * 0.5f * size.y, local.z};
}

void Camera::OnEnable() {
  Engine::Current().Render().Add(this);
}
void Camera::OnDisable() {
  Engine::Current().Render().Remove(this);
}

}  // namespace engine
