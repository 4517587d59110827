// Lays the game scene's interface out for the window's shape: a top bar in portrait, a side column
// in landscape, and pop-ups that always fit.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Canvas;
class Node;
}  // namespace engine

namespace railslide {

class HudLayout : public engine::Component {
 public:
  engine::Canvas* canvas = nullptr;
  // The bar's group (bar, level, currency, moves) and the buttons' group.
  engine::Node* topGroup = nullptr;
  // Lies over the bar's group, outside the in-play display, and is placed the same way.
  engine::Node* moneyGroup = nullptr;
  engine::Node* bottomGroup = nullptr;
  // Members of the two groups, placed afresh for each shape.
  engine::Node* topBar = nullptr;
  engine::Node* levelText = nullptr;
  engine::Node* moneyIcon = nullptr;
  engine::Node* moneyText = nullptr;
  engine::Node* movesText = nullptr;
  engine::Node* movesSlider = nullptr;
  engine::Node* reloadButton = nullptr;
  engine::Node* menuButton = nullptr;
  engine::Node* settingsButton = nullptr;
  engine::Node* hintButton = nullptr;
  engine::Node* undoButton = nullptr;
  // Shown over the board: kept whole and in the middle of the board's part of the screen; each
  // with its authored height above the centre, which portrait keeps.
  struct PopUp {
    engine::Node* node;
    float portraitY;
    float fitted = 1;
  };
  std::vector<PopUp> popUps;
  // Shown above the board: the banner and the tutorials.
  std::vector<engine::Node*> topNotes;
  // Up together at the end of a level: the banner stands above the window, never over it.
  engine::Node* banner = nullptr;
  engine::Node* resultWindow = nullptr;
  // Stretched over the board's part of the screen (the tap-to-play overlay).
  engine::Node* overlay = nullptr;

  // True when the canvas is wider than tall: the bar becomes a column on the left.
  bool Landscape() const;
  // The part of the screen, in pixels, that no bar or button covers.
  engine::ScreenRect BoardArea() const;
  void Apply();

  void OnCreate() override;
  void OnUpdate() override;

 private:
  struct Frame {
    engine::Vec2 canvas;  // units
    float scale;          // pixels per unit
    bool landscape;
    float groupScale;  // the bar and buttons shrink on a screen too small for them
  };
  Frame Measure() const;
  void StackBannerOverWindow(const Frame& f, float centreX);

  engine::Vec2 laidOutFor_{0, 0};
  float laidOutScale_ = 0;
};

}  // namespace railslide
