// Light registration.
#include "engine/render/light.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/render/render_world.h"

namespace engine {

// Takes the light's direction from its node, at unit length, and registers the light with the
// render world while enabled.
Vec3 Light::Direction() const {
  return glm::normalize(node().Forward());
}

void Light::OnEnable() {
  Engine::Current().Render().Add(this);
}
void Light::OnDisable() {
  Engine::Current().Render().Remove(this);
}

}  // namespace engine
