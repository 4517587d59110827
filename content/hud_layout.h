// Lays the game scene's interface out for the window's shape: the bar at the top and the buttons
// at the bottom in portrait, one column beside the board in landscape; tips, the tap-to-play
// panel and pop-ups in the room the board leaves.
#pragma once

#include <cstdint>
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
  // The bar's group and the buttons' group, each sized by its own rows and columns.
  engine::Node* topGroup = nullptr;
  engine::Node* bottomGroup = nullptr;
  engine::Node* topBar = nullptr;
  engine::Node* levelText = nullptr;
  // Lies outside the in-play display, over the bar's room for it.
  engine::Node* moneyGroup = nullptr;
  engine::Node* moneyRoom = nullptr;
  // Rows of buttons in portrait, columns in landscape.
  std::vector<engine::Node*> buttonRows;
  // Shown over the board's part of the screen: kept whole and in the middle of it; each with its
  // authored height above the centre, which portrait keeps where there is room.
  struct PopUp {
    engine::Node* node;
    float portraitY;
    float fitted = 1;
  };
  std::vector<PopUp> popUps;
  engine::Node* banner = nullptr;
  // Tips above the board and the tap-to-play panel below it: the board keeps clear of them.
  std::vector<engine::Node*> tutorials;
  engine::Node* tapPanel = nullptr;
  // Over the whole canvas (the tap-to-play overlay, which holds the panel).
  engine::Node* overlay = nullptr;

  // True when the bar and the buttons stand in a column on the left: the window is wide enough
  // that the board gets more room beside them than between them.
  bool Landscape() const;
  // The part of the screen, in pixels, that no bar, button, tip or panel covers.
  engine::ScreenRect BoardArea() const;
  void Apply();

  void OnCreate() override;
  void OnUpdate() override;
  // Again after the frame's work, so a panel the frame opened is in place for the next press.
  void OnLateUpdate() override { OnUpdate(); }

 private:
  struct Frame {
    engine::Vec2 canvas;  // units
    float scale;          // pixels per unit
    bool landscape;
  };
  Frame Measure() const;
  // Where everything goes for this frame's window, worked out without moving anything.
  struct Plan {
    Frame frame{};
    bool tutorial = false, tap = false;
    engine::Vec2 top{0}, bottom{0}, tipSize{0}, tapSize{0}, column{0};
    engine::Node* tip = nullptr;
    float g = 1, tipScale = 1, tapScale = 1, tipTop = 0, tapBottom = 0;
    engine::ScreenRect area;  // the board's part, in units from the canvas's bottom-left
  };
  Plan MakePlan() const;
  Plan MakePlan(bool landscape) const;
  struct PlanKey {
    int64_t frame;
    int width, height;
    float scale;
    bool tutorial, tap;
    bool operator==(const PlanKey&) const = default;
  };
  mutable Plan plan_;
  mutable PlanKey plannedFor_{};
  mutable bool planned_ = false;
  bool NotesShown(bool& tutorial, bool& tap) const;
  void FollowMoney();

  engine::Vec2 laidOutFor_{0, 0};
  float laidOutScale_ = 0;
  bool laidOutTutorial_ = false;
  bool laidOutTap_ = false;
  bool laidOutBanner_ = false;
};

}  // namespace railslide
