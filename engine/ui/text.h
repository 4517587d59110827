// A text label drawn within its rectangle.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAlignment : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// UTF-8 text; '\n' starts a new line. The backend rasterises a label again only when its text,
// size or boldness change (colour and alpha are applied when drawing), so a label that changes
// every frame costs one rasterisation per frame and a steady one costs none.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  float fontSize = 32;  // interface units (pixels on a 540 x 960 screen)
  bool bold = false;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  // Wraps lines longer than the rectangle's width at spaces. Wrapped or not, a text too big for
  // its rectangle is drawn smaller until it fits (see LayOutText), so no language overflows.
  bool wrap = false;
};

}  // namespace engine
