// Mesh renderer registration and colour resolution.
#include "engine/render/mesh_renderer.h"

#include "engine/core/engine.h"
#include "engine/render/render_world.h"

namespace engine {

// Picks the colours a renderer draws with: its own block's override first, then the material's,
// then a default when there is no material. It is registered with the render world while enabled.
RGBA MeshRenderer::EffectiveColor() const {
  const RGBA base = material ? material->color : RGBA{};
  return block_.GetColor(MaterialPropertyBlock::kColor, base);
}

RGBA MeshRenderer::EffectiveEmission() const {
  const RGBA base = material ? material->emission : RGBA{0, 0, 0, 1};
  // An override replaces the whole colour, alpha included.
  return block_.GetColor(MaterialPropertyBlock::kEmissionColor, base);
}

void MeshRenderer::OnEnable() {
  Engine::Current().Render().Add(this);
}
void MeshRenderer::OnDisable() {
  Engine::Current().Render().Remove(this);
}

}  // namespace engine
