// Keeps the menu's screens, laid out for a tall screen, whole on any window: in landscape they
// stand in a column in the middle, shrunk to the window's height.
#pragma once

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {
class Canvas;
}  // namespace engine

namespace railslide {

class GameMenu;

// Esc goes back: it closes the pop-up, then the shop or the level selector.
class MenuBackKey : public engine::Component {
 public:
  GameMenu* menu = nullptr;
  void OnUpdate() override;
};

class MenuLayout : public engine::Component {
 public:
  engine::Canvas* canvas = nullptr;
  // Below this many units of height (or 540 of width) the frame shrinks instead of squeezing
  // its screens.
  engine::Vec2 minimumSize{540, 860};

  void Apply();
  void OnCreate() override;
  void OnUpdate() override;

 private:
  engine::Vec2 laidOutFor_{0, 0};
};

}  // namespace railslide
