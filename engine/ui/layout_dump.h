// What the interface shows, as rectangles in window pixels: for --dump-layout and the layout tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class UiSystem;

// An element kept outside the tree of the one it sits on (a counter that must outlive the bar it
// sits on) names that holder here, so the layout's checks read it as held.
class HeldBy : public Component {
 public:
  Node* holder = nullptr;
};

// Window pixels with y growing downwards (as image viewers and the browser count them).
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  float Right() const { return x + w; }
  float Bottom() const { return y + h; }
};

struct LayoutElement {
  std::string id;  // the node's path from its canvas root: stable across runs and languages
  std::optional<std::string> text;
  PixelRect rect;
  std::string parent;  // the nearest shown element above it in the tree; empty for none
  bool interactive = false;
};

struct LayoutSnapshot {
  int width = 0, height = 0;
  float scale = 1;  // the interface scale in force
  // The board with the slots under the start and over the finish, where the rider waits.
  std::optional<PixelRect> board;
  std::vector<LayoutElement> elements;  // in drawing order
};

// Every element drawn now: shown, not faded out, with a picture, a text, a slider, or a press
// area. Lays the interface out first for a window of `width` x `height`.
LayoutSnapshot SnapshotLayout(UiSystem& ui, int width, int height);
std::string LayoutJson(const LayoutSnapshot& snapshot);

// The first fault found, in words naming the elements: two elements overlapping where neither
// holds the other, an element leaving the window, or (with `boardClear`) one lying on the board.
// An element without text covering the whole window is a layer: it holds what it lies under,
// and a layer that takes no presses is a backdrop, so what lies beneath it is not compared.
std::optional<std::string> FindLayoutFault(const LayoutSnapshot& snapshot, bool boardClear);

}  // namespace engine
