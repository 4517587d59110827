// Small helpers that build the game's interface out of the toolkit's pieces.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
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

// Anchors.
inline constexpr Vec2 kCenter{0.5f, 0.5f};
inline constexpr Vec2 kTop{0.5f, 1.0f};
inline constexpr Vec2 kBottom{0.5f, 0.0f};
inline constexpr Vec2 kTopLeft{0.0f, 1.0f};
inline constexpr Vec2 kTopRight{1.0f, 1.0f};
inline constexpr Vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr Vec2 kBottomRight{1.0f, 0.0f};

}  // namespace railslide::ui
