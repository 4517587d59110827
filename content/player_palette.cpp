// The colour-blind palette lives in materials and fade colours only, so every renderer shows it.
#include "content/player_palette.h"

#include "content/palette.h"
#include "engine/framework/player_options.h"
#include "presentation/colors_controller.h"

namespace railslide {
namespace {

namespace pal = palette;

// Route near white, fixed tiles mid blue, the empty slot almost black: three brightness steps
// that need no hue to tell apart.
constexpr engine::RGBA kClearPath{0.98f, 0.97f, 0.93f, 1};
constexpr engine::RGBA kClearStatic{0.33f, 0.48f, 0.78f, 1};

}  // namespace

PaletteMaterials& PlayerPaletteMaterials() {
  static PaletteMaterials m{
      engine::MakeMaterial("gold-bar", {1, 1, 1, 1}),
      engine::MakeMaterial("gold-mark", {1, 1, 1, 0}, engine::BlendMode::Transparent),
      engine::MakeMaterial("mine-mouth", {1, 1, 1, 1}),
      engine::MakeMaterial("mouth-mark", {1, 1, 1, 0}, engine::BlendMode::Transparent),
      engine::MakeMaterial("slot-floor", {1, 1, 1, 1}),
  };
  return m;
}

void ApplyPlayerPalette(ColorsController* fade) {
  const bool clear = engine::PlayerOptions::ColourBlindPalette();
  PaletteMaterials& m = PlayerPaletteMaterials();
  m.goldBar->color = {1, 1, 1, 1};
  m.goldBar->emission = clear ? engine::RGBA{0.25f, 0.25f, 0.2f, 1} : engine::RGBA{0, 0, 0, 1};
  m.goldMark->color = {1, 1, 1, clear ? 1.0f : 0.0f};
  m.mouth->color = clear ? engine::RGBA{0.3f, 0.3f, 0.35f, 1} : engine::RGBA{1, 1, 1, 1};
  m.mouthMark->color = {1, 1, 1, clear ? 1.0f : 0.0f};
  m.slotFloor->color = clear ? engine::RGBA{0.35f, 0.35f, 0.4f, 1} : engine::RGBA{1, 1, 1, 1};

  if (!fade) return;
  const engine::RGBA path = clear ? kClearPath : pal::kPath;
  const engine::RGBA fixed = clear ? kClearStatic : pal::kStatic;
  // A board on show takes the new colours at once; one fading picks them up with its fade.
  if (fade->pathCellMaterial && fade->pathCellMaterial->color == fade->pathColor)
    fade->pathCellMaterial->color = path;
  if (fade->staticCellMaterial && fade->staticCellMaterial->color == fade->staticColor) {
    fade->staticCellMaterial->color = fixed;
  }
  fade->pathColor = path;
  fade->staticColor = fixed;
}

}  // namespace railslide
