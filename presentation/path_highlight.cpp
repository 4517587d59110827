// Path marker: emission overrides per renderer, the lowering trigger, and switching off.
#include "presentation/path_highlight.h"

#include <cmath>

#include "engine/core/node.h"
#include "engine/framework/animator.h"
#include "engine/render/mesh_renderer.h"

namespace railslide {

void PathHighlight::OnCreate() {
  animatorRef = node().GetComponent<engine::Animator>();
  propertyBlock = engine::MaterialPropertyBlock{};
  highlightState = true;
  Highlight(false);
}

void PathHighlight::Highlight(bool state) {
  if (state == highlightState) return;
  const engine::RGBA color =
      state ? engine::RGBA{0.8f, 0.8f, 0.8f, 1} : engine::RGBA{0.57f, 0.57f, 0.57f, 1};
  for (engine::MeshRenderer* r : renderers) {
    if (!r) continue;
    // Reading the renderer's block first keeps its other overrides, since SetPropertyBlock gets
    // the whole block.
    r->GetPropertyBlock(propertyBlock);
    propertyBlock.SetColor(engine::MaterialPropertyBlock::kEmissionColor, color);
    r->SetPropertyBlock(propertyBlock);
  }
  highlightState = state;
}

void PathHighlight::Disable() {
  node().SetActive(false);
}

engine::GridPos PathHighlight::IndexPosition() const {
  const engine::Vec3 p = node().Position();
  // For example x = 2.9 gives 2 and x = -0.5 gives 0.
  return {static_cast<int32_t>(std::trunc(p.x)), static_cast<int32_t>(std::trunc(p.z))};
}

}  // namespace railslide
