// Grid arrangement.
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Gathers the active children that have a RectTransform, works out the block of cells they need,
// then writes each child's anchors, size and local position directly. Inactive children take no
// cell, so later ones move up. Each child's pivot is respected and its z kept.
void GridLayout::Arrange() {
  std::vector<RectTransform*> cells;
  for (size_t i = 0; i < node().ChildCount(); ++i) {
    Node* child = node().Child(i);
    if (!child->ActiveSelf()) continue;
    if (RectTransform* r = child->GetComponent<RectTransform>()) cells.push_back(r);
  }
  if (cells.empty()) return;

  const Vec2 size = UiRectSize(node());
  const Vec2 pivot = UiRectPivot(node());
  const Vec2 inner = size - Vec2(2 * padding);
  int cols = columns;
  // One spacing is added because n cells have only n - 1 gaps: 430 wide with cells of 100 and gaps
  // of 10 gives 440 / 110 = 4.
  if (cols <= 0)
    cols =
        std::max(1, static_cast<int>(std::floor((inner.x + spacing.x) / (cellSize.x + spacing.x))));
  const int count = static_cast<int>(cells.size());
  const int rows = (count + cols - 1) / cols;
  // A single short row is centred by its own width, not that of all columns.
  const int usedCols = std::min(cols, count);
  const float blockW =
      static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x;
  const float blockH =
      static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
  const Vec2 rectMin = -size * pivot;
  const float left = rectMin.x + (size.x - blockW) * 0.5f;
  const float top = alignTop ? rectMin.y + size.y - padding : rectMin.y + (size.y + blockH) * 0.5f;

  for (int i = 0; i < count; ++i) {
    RectTransform* r = cells[static_cast<size_t>(i)];
    const int col = i % cols, row = i / cols;
    const Vec2 center(left + static_cast<float>(col) * (cellSize.x + spacing.x) + cellSize.x * 0.5f,
                      top - static_cast<float>(row) * (cellSize.y + spacing.y) - cellSize.y * 0.5f);
    r->anchorMin_ = r->anchorMax_ = Vec2(0.5f, 0.5f);
    r->sizeDelta_ = cellSize;
    // Centre of the cell to the child's pivot.
    const Vec2 p = center + (r->pivot_ - Vec2(0.5f)) * cellSize;
    const float z = r->node().LocalPosition().z;
    r->node().SetLocalPosition({p.x, p.y, z});
    r->laidOutParent_ = &node();
    // Read after the anchors are set, since the reference depends on them.
    r->laidOutReference_ = r->AnchorReference();
    r->laidOut_ = true;
  }
}

}  // namespace engine
