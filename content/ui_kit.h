// Small helpers that build the game's interface out of the toolkit's pieces.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_box.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace railslide::ui {

using engine::Node;
using engine::RGBA;
using engine::Vec2;

// A node with a rectangle pinned at `anchor` of its parent, `offset` away, `size` big. The pivot is
// the anchor, so `offset` places the rectangle's matching corner (or edge middle, or centre).
Node* Rect(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size);
// A node stretched over its parent.
Node* Fill(Node* parent, const std::string& name, float inset = 0);
// A picture (see engine::Image) on a pinned rectangle.
engine::Image* Picture(Node* parent, const std::string& name, const std::string& picture,
                       RGBA color, Vec2 anchor, Vec2 offset, Vec2 size);
engine::Text* Label(Node* parent, const std::string& name, const std::string& text, float fontSize,
                    RGBA color, Vec2 anchor, Vec2 offset, Vec2 size,
                    engine::TextAlignment alignment = engine::TextAlignment::MiddleCenter);
// A rounded button with a caption; returns the button (its node holds the image and the label).
engine::Button* TextButton(Node* parent, const std::string& name, const std::string& caption,
                           RGBA color, Vec2 anchor, Vec2 offset, Vec2 size, float fontSize = 30);
// A round button showing a picture.
engine::Button* IconButton(Node* parent, const std::string& name, const std::string& picture,
                           RGBA color, Vec2 anchor, Vec2 offset, float diameter);

// --- the layout model (engine::LayoutBox): elements placed by measuring, not by offsets ---
// A column (or row) node; its children stand in it in creation order.
engine::LayoutBox* Column(Node* parent, const std::string& name, float spacing,
                          engine::LayoutAlign cross = engine::LayoutAlign::Center);
engine::LayoutBox* Row(Node* parent, const std::string& name, float spacing,
                       engine::LayoutAlign cross = engine::LayoutAlign::Center);
// The box with every child as long as its longest (a row of buttons alike).
inline engine::LayoutBox* Alike(engine::LayoutBox* box) {
  box->sameSize = true;
  return box;
}
// Screens that take turns in one place.
engine::LayoutBox* Stack(Node* parent, const std::string& name);
// Asks the box for at least `minSize`, and for room round its text (a button's caption) when
// `padding` is given.
engine::LayoutItem* Sized(Node* n, Vec2 minSize, Vec2 padding = {-1, -1}, float grow = 0);
template <class T>
T* Sized(T* c, Vec2 minSize, Vec2 padding = {-1, -1}, float grow = 0) {
  Sized(&c->node(), minSize, padding, grow);
  return c;
}
// Empty room that takes a share of what the box has to spare (where the 3-D stage shows through).
Node* Gap(Node* parent, const std::string& name, Vec2 minSize, float grow = 1);

// Anchors.
inline constexpr Vec2 kCenter{0.5f, 0.5f};
inline constexpr Vec2 kTop{0.5f, 1.0f};
inline constexpr Vec2 kBottom{0.5f, 0.0f};
inline constexpr Vec2 kTopLeft{0.0f, 1.0f};
inline constexpr Vec2 kTopRight{1.0f, 1.0f};
inline constexpr Vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr Vec2 kBottomRight{1.0f, 0.0f};

}  // namespace railslide::ui
