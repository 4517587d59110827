// Per-renderer colour overrides that leave the shared material untouched.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/types.h"

namespace engine {

// Named colours. A renderer applies the names it knows: "_EmissionColor" replaces the material's
// emission and "_Color" replaces its colour, for that renderer only. Other names are kept (a
// block is a bag of values) but not drawn.
class MaterialPropertyBlock {
 public:
  static constexpr std::string_view kEmissionColor = "_EmissionColor";
  static constexpr std::string_view kColor = "_Color";

  void SetColor(std::string_view name, const RGBA& color);
  // The colour stored under `name`, or `fallback` when there is none.
  RGBA GetColor(std::string_view name, const RGBA& fallback = RGBA{0, 0, 0, 0}) const;
  bool HasColor(std::string_view name) const;
  bool IsEmpty() const { return colors_.empty(); }
  void Clear() { colors_.clear(); }

 private:
  std::vector<std::pair<std::string, RGBA>> colors_;
};

}  // namespace engine
