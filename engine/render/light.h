// The scene's directional light with its ambient term.
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

// Shines along its node's forward axis (+z turned by the node's rotation). Only directional
// lights exist: the board needs one sun and an ambient fill, nothing more.
class Light : public Component {
 public:
  RGBA color{1, 0.97f, 0.9f, 1};
  float intensity = 1.0f;
  // Fill light from the sky (lit from above) and the ground (from below); a surface gets a blend
  // by how much it faces up.
  RGBA ambientColor{0.45f, 0.5f, 0.6f, 1};
  RGBA groundAmbientColor{0.3f, 0.28f, 0.25f, 1};
  bool shadows = true;
  float shadowStrength = 0.55f;  // 0: no darkening, 1: black in full shadow

  Vec3 Direction() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
