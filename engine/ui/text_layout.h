// Text layout: breaks a label into lines and shrinks it until it fits its rectangle.
#pragma once

#include <string>

namespace engine {

// Measures with the font the label is drawn in (the backend's), in pixels.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Width of one line (no '\n') at `pixelSize`.
  virtual int LineWidth(const std::string& line, int pixelSize, bool bold) = 0;
  // Distance from one line's top to the next line's, and the height of a single line.
  virtual int LineSkip(int pixelSize, bool bold) = 0;
  virtual int LineHeight(int pixelSize, bool bold) = 0;
};

struct TextLayout {
  int pixelSize = 0;
  std::string lines;  // the text with a '\n' at every line break
  int width = 0;      // of the widest line
  int height = 0;
  bool fits = false;  // false only when even the smallest size overflows
};

// Lays `text` out in a box of `boxWidth` x `boxHeight` pixels: at `pixelSize` when it fits,
// else at the largest smaller size that does (down to a third of it). With `wrap`, lines are
// broken at spaces to the box's width first; without, only at the text's own '\n', so a button
// caption stays on one line and shrinks instead.
TextLayout LayOutText(TextMeasurer& measurer, const std::string& text, int pixelSize, bool bold,
                      bool wrap, int boxWidth, int boxHeight);

}  // namespace engine
