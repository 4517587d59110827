// Draws a mesh with a shared material at its node's world transform.
#pragma once

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"

namespace engine {

// Drawn while effectively active (node active in hierarchy and the component enabled): it joins
// the render world in OnEnable and leaves it in OnDisable.
class MeshRenderer : public Component {
 public:
  MeshPtr mesh;
  MaterialPtr material;  // shared; see Material
  bool castShadows = true;

  // Copies this renderer's block into `out` (empty when none was set).
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  // Copies `block` in; later changes to `block` need another SetPropertyBlock.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  const MaterialPropertyBlock& PropertyBlock() const { return block_; }

  // The colours a backend draws with: the material's, with this renderer's overrides applied.
  RGBA EffectiveColor() const;
  RGBA EffectiveEmission() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  MaterialPropertyBlock block_;
};

}  // namespace engine
