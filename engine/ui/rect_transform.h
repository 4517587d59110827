// Anchored rectangles of the interface: where an element sits relative to its parent's rectangle.
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

struct ScreenRect {
  Vec2 min{0};
  Vec2 max{0};
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

// The node's local position is the truth: it is the element's pivot, relative to the parent's
// pivot, in interface units (y up). The anchors pick a point or a stretch of the parent's
// rectangle (0,0 its bottom-left, 1,1 its top-right); the anchored position is the pivot's offset
// from that reference point. Changing anchors, pivot or size keeps the anchored position, and
// when the parent's rectangle changes (a resize) the element follows its anchors. Moving the node
// directly (tweens) moves the element; re-parenting keeps its place on screen.
// Parent rectangle: the parent's RectTransform, the Canvas, or for a plain node its own parent's.
class RectTransform : public Component {
 public:
  // Places the element in one call; the usual way to lay out authored interface.
  void Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);
  // A fixed-size element anchored to one point of the parent (anchor == pivot), e.g. (1, 1) for
  // the top-right corner, `offset` away from it.
  void Pin(Vec2 anchor, Vec2 offset, Vec2 size) { Set(anchor, anchor, anchor, offset, size); }
  // Fills the parent, inset by `inset` units on every side.
  void Stretch(float inset = 0) {
    Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset});
  }

  // Size = (anchorMax - anchorMin) x parent size + sizeDelta; with equal anchors it is the size.
  void SetSizeDelta(Vec2 sizeDelta);
  // Moves the element, keeping its anchors, pivot and size.
  void SetAnchoredPosition(Vec2 position);

  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 Pivot() const { return pivot_; }
  Vec2 AnchoredPosition() const;
  // The rectangle's size in interface units, from the parent's current size.
  Vec2 Size() const;
  // The rectangle in the node's own space (interface units, relative to the pivot).
  ScreenRect LocalRect() const;
  // Screen pixels, y up: the bounds of the four corners under the node's world transform.
  ScreenRect GetScreenRect() const;
  // True when the screen point lies inside the (possibly scaled or turned) rectangle.
  bool ContainsScreenPoint(Vec2 screenPoint) const;

 private:
  friend class UiSystem;
  friend class GridLayout;
  // The anchors' reference point in the parent's space, for the parent's current size.
  Vec2 AnchorReference() const;
  void KeepAnchoredPosition(Vec2 anchoredPosition);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  // What the last layout pass saw, to follow parent resizes and notice re-parenting.
  const Node* laidOutParent_ = nullptr;
  Vec2 laidOutReference_{0};
  bool laidOut_ = false;
};

// The rectangle size and pivot any interface node presents to its children.
Vec2 UiRectSize(const Node& node);
Vec2 UiRectPivot(const Node& node);

}  // namespace engine
