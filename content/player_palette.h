// The board's two palettes: the usual one and a colour-blind safe one, in which gold bars, tunnel
// mouths, the route and the empty slot differ by brightness and shape as well as by hue.
#pragma once

#include "engine/render/material.h"

namespace railslide {

// Shared by every piece of their kind. In the usual palette they leave the pieces' own colours
// as they are and the marks are invisible.
struct PaletteMaterials {
  engine::MaterialPtr goldBar;
  engine::MaterialPtr goldMark;  // a white disc on top of each bar
  engine::MaterialPtr mouth;
  engine::MaterialPtr mouthMark;  // a white plus in front of each mouth
  engine::MaterialPtr slotFloor;  // what the empty slot shows
};
PaletteMaterials& PlayerPaletteMaterials();

class ColorsController;

// Colours the shared materials and the board fade for the player's palette setting.
void ApplyPlayerPalette(ColorsController* fade);

}  // namespace railslide
