// Rows and columns that measure their children (text at its font size, in the current language)
// and place them with spacing, alignment and minimum sizes; and the root that fits a screen into
// the window's safe area, stepping its size down rather than letting anything overlap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

class Node;
class Text;

// A stack lays every child over the whole box (screens that take turns in one place).
enum class LayoutAxis : uint8_t { Row, Column, Stack };
// Along a row Start is the left, along a column the top.
enum class LayoutAlign : uint8_t { Start, Center, End, Stretch };

// What one element asks of the box it stands in. An element without one keeps its size.
class LayoutItem : public Component {
 public:
  // Room for the texts of a frame to come, taken now rather than while a frame runs.
  LayoutItem() { measuredText_.reserve(64); }
  Vec2 minSize{0, 0};
  // Never larger than this where it is not 0: a longer text is drawn smaller instead.
  Vec2 maxSize{0, 0};
  // Kept round the measured text on each side (a button's face round its caption).
  Vec2 padding{0, 0};
  // Sized from the text on this node, or else on its first child that has one.
  bool fitText = false;
  // Share of the room a box has to spare along its axis (a gap that takes what is left).
  float grow = 0;
  // Across the box's axis this element stands here instead of where the box puts the others.
  std::optional<LayoutAlign> alignSelf;

  Vec2 Preferred() const;

 private:
  // The last text measured and its size: layouts ask every frame, texts change seldom.
  mutable std::string measuredText_;
  mutable float measuredFont_ = -1, measuredWrap_ = -1;
  mutable bool measuredBold_ = false;
  mutable const void* measuredWith_ = nullptr;
  mutable Vec2 measured_{0, 0};
};

// Runs in every layout pass, parents before children: each shown child with a rectangle gets its
// place along the axis, in order. A child that is a box itself is sized by its own children.
class LayoutBox : public Component {
 public:
  LayoutAxis axis = LayoutAxis::Column;
  float spacing = 0;
  Vec2 padding{0, 0};
  LayoutAlign crossAlign = LayoutAlign::Center;
  // Where the children stand when they leave room to spare and none grows.
  LayoutAlign mainAlign = LayoutAlign::Center;
  // Every child as long along the axis as the longest wants (a row of buttons alike).
  bool sameSize = false;

  // Padding and the children's preferred sizes with the spacing between them (units).
  Vec2 Preferred() const;
  void Arrange();
};

// On a screen's root under a canvas: the root fills the canvas less `margin` on each side and, if
// its box wants more room than that, the whole screen steps down in size until it fits.
class LayoutRoot : public Component {
 public:
  Vec2 margin{8, 8};
  // Below this the screen would not be readable; it stops stepping there.
  float smallest = 0.3f;
  // The box would grow no wider than this in a wide window (units; 0 for no limit).
  float maxWidth = 0;

  float Fitted() const { return fitted_; }
  void Arrange();

 private:
  float fitted_ = 1;
};

// The preferred size of any interface node: a box's, an item's, or its rectangle's.
Vec2 LayoutPreferred(const Node& node);
// The size of `text` in units at its font size: the widest line and the lines' height, measured
// with the UiSystem's measurer (the font it is drawn in) or, without one, estimated.
Vec2 MeasureText(const Text& text, float wrapWidth = 0);

}  // namespace engine
