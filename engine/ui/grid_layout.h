// Arranges a node's children in a grid of equal cells (the level selector's buttons).
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

// Runs in every layout pass (start of the frame and before drawing): each active child with a
// RectTransform gets the next cell, left to right, then top to bottom, and the cell's size. The
// block of cells is centred in this node's rectangle horizontally, and vertically too unless
// `alignTop`. Children are placed by the grid; moving them by hand does not stick.
class GridLayout : public Component {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{10, 10};
  // Cells per row; 0 fits as many as the width allows.
  int columns = 0;
  bool alignTop = false;
  float padding = 0;  // kept free inside the rectangle's edges

  // Lays the children out now.
  void Arrange();
};

}  // namespace engine
