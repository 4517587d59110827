// A path marker: dim or lit through per-renderer overrides, switched off by the rider's touch.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/render/material_property_block.h"

namespace engine {
class Animator;
class MeshRenderer;
}  // namespace engine

namespace railslide {

class PathHighlight : public engine::Component {
 public:
  // --- authored ---
  std::vector<engine::MeshRenderer*> renderers;

  // Recolours through property blocks, so the shared materials stay untouched.
  void Highlight(bool state);
  void Disable();
  // World x and z cut towards zero, unlike the nearest-slot rule of cells and mines.
  engine::GridPos IndexPosition() const;

  void OnCreate() override;

 private:
  engine::Animator* animatorRef = nullptr;
  engine::MaterialPropertyBlock propertyBlock;
  bool highlightState = false;
};

}  // namespace railslide
