// Property block storage.
#include "engine/render/material_property_block.h"

namespace engine {

// Stores colours in a list searched by exact name. SetColor overwrites an existing entry, so each
// name occurs at most once.
void MaterialPropertyBlock::SetColor(std::string_view name, const RGBA& color) {
  for (auto& [key, value] : colors_) {
    if (key == name) {
      value = color;
      return;
    }
  }
  // Copies the name, so the caller's view need not outlive the call.
  colors_.emplace_back(std::string(name), color);
}

RGBA MaterialPropertyBlock::GetColor(std::string_view name, const RGBA& fallback) const {
  for (const auto& [key, value] : colors_) {
    if (key == name) return value;
  }
  return fallback;
}

bool MaterialPropertyBlock::HasColor(std::string_view name) const {
  for (const auto& entry : colors_) {
    if (entry.first == name) return true;
  }
  return false;
}

}  // namespace engine
