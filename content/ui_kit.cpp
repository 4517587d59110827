// Interface building helpers.
#include "content/ui_kit.h"

#include "content/palette.h"

namespace railslide::ui {

// Picture, Label, TextButton and IconButton start from this, so their nodes already have a
// rectangle when the visible component is added.
Node* Rect(Node* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
  Node* n = parent->CreateChild(name);
  n->AddComponent<engine::RectTransform>()->Pin(anchor, offset, size);
  return n;
}

Node* Fill(Node* parent, const std::string& name, float inset) {
  Node* n = parent->CreateChild(name);
  n->AddComponent<engine::RectTransform>()->Stretch(inset);
  return n;
}

engine::Image* Picture(Node* parent, const std::string& name, const std::string& picture,
                       RGBA color, Vec2 anchor, Vec2 offset, Vec2 size) {
  Node* n = Rect(parent, name, anchor, offset, size);
  auto* image = n->AddComponent<engine::Image>();
  image->picture = picture;
  image->color = color;
  // Pictures let taps through; otherwise the icon IconButton lays over its disc could take the tap
  // meant for the button.
  image->raycastTarget = false;
  return image;
}

// Leaves raycastTarget as Text sets it; a caller whose label must not catch taps turns it off, as
// AddSaveNoticeBanner does.
engine::Text* Label(Node* parent, const std::string& name, const std::string& text, float fontSize,
                    RGBA color, Vec2 anchor, Vec2 offset, Vec2 size,
                    engine::TextAlignment alignment) {
  Node* n = Rect(parent, name, anchor, offset, size);
  auto* label = n->AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = color;
  label->bold = true;
  label->alignment = alignment;
  return label;
}

// The caption is narrower than the button by half the button's height: at 300 by 80 it gets 300 -
// 40 = 260, leaving 20 clear at each end.
engine::Button* TextButton(Node* parent, const std::string& name, const std::string& caption,
                           RGBA color, Vec2 anchor, Vec2 offset, Vec2 size, float fontSize) {
  Node* n = Rect(parent, name, anchor, offset, size);
  auto* image = n->AddComponent<engine::Image>();
  image->picture = "rounded";
  image->roundness = 0.5f;
  image->color = color;
  auto* button = n->AddComponent<engine::Button>();
  // Clear of the rounded ends, so a long caption shrinks before it touches them.
  Label(n, "Caption", caption, fontSize, palette::kText, kCenter, {0, 0},
        {size.x - size.y * 0.5f, size.y});
  return button;
}

// The colour tints the disc only; the icon is drawn in kText. At 0.55 of the diameter, the icon's
// square has a diagonal of about 0.78 diameters, so its corners stay inside the circle.
engine::Button* IconButton(Node* parent, const std::string& name, const std::string& picture,
                           RGBA color, Vec2 anchor, Vec2 offset, float diameter) {
  Node* n = Rect(parent, name, anchor, offset, {diameter, diameter});
  auto* image = n->AddComponent<engine::Image>();
  image->picture = "circle";
  image->color = color;
  auto* button = n->AddComponent<engine::Button>();
  Picture(n, "Icon", picture, palette::kText, kCenter, {0, 0},
          {diameter * 0.55f, diameter * 0.55f});
  return button;
}

}  // namespace railslide::ui
