// Shared materials: a colour, an emission colour and how the surface blends.
#pragma once

#include <memory>
#include <string>

#include "engine/core/types.h"

namespace engine {

enum class BlendMode : uint8_t {
  Opaque,       // written to depth, drawn first
  Transparent,  // alpha-blended over the opaque scene, drawn after it, far to near
};

// One material is shared by every renderer that points at it (std::shared_ptr): changing its
// colour recolours all of them at once, which is how the board fades. The final surface colour is
// vertex colour x `color`, lit, plus `emission` (or a renderer's "_EmissionColor" override).
class Material {
 public:
  Material() = default;
  Material(std::string materialName, RGBA materialColor,
           BlendMode materialBlend = BlendMode::Opaque)
      : name(std::move(materialName)), color(materialColor), blend(materialBlend) {}

  std::string name;
  RGBA color{1, 1, 1, 1};
  RGBA emission{0, 0, 0, 1};
  BlendMode blend = BlendMode::Opaque;
  // Unlit surfaces ignore the light and shadows (markers, glowing bits).
  bool unlit = false;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, RGBA color, BlendMode blend = BlendMode::Opaque) {
  return std::make_shared<Material>(std::move(name), color, blend);
}

}  // namespace engine
