// The root of an interface layer: screen-space, scaled from a reference resolution.
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

// Put a Canvas on a root node; everything under it is interface. The engine owns that node's
// transform: it stands at the screen centre, scaled so that one interface unit is
// ScaleFactor() pixels. Interface positions and sizes are therefore in reference units (a
// 540 x 960 screen has one pixel per unit), and a node's world position is its screen pixel.
// Disabling the component (SetEnabled(false)) hides the layer and stops its presses.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{540, 960};
  // 0 scales by width, 1 by height, between blends them (logarithmically, so the two screen axes
  // weigh alike).
  float matchWidthOrHeight = 0.5f;
  // Instead, the scale at which the whole reference fits the screen: the canvas is never smaller
  // than the reference, so a wide window gains room beside the interface instead of growing it.
  bool expand = false;
  // Higher layers draw over lower ones and take presses first.
  int sortingOrder = 0;

  // Pixels per interface unit for a screen of this size, times the player's interface scale.
  float ScaleFactor(int screenWidth, int screenHeight) const;
  // The canvas in interface units for the current screen.
  Vec2 Size() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
