// The menu's frame: Esc to go back, and the screens' shape for the window's.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {
class Canvas;
class Node;
}  // namespace engine

namespace railslide {

class GameMenu;

// Esc goes back: it closes the pop-up, then the shop or the level selector.
class MenuBackKey : public engine::Component {
 public:
  GameMenu* menu = nullptr;
  void OnUpdate() override;
};

// Turns a screen's column into a row where the window's shape gives it a larger size that way
// (a wide window puts the heading beside the buttons, with the vehicle between them).
class MenuLayout : public engine::Component {
 public:
  engine::Canvas* canvas = nullptr;
  // Screens whose box may turn: their first part then hangs from the top, their last stands on
  // the bottom.
  std::vector<engine::Node*> turning;

  void Apply();
  void OnCreate() override;
  void OnUpdate() override;
};

}  // namespace railslide
