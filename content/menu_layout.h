// The menu's frame: Esc to go back, and the screens' shape for the window's.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Camera;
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

// Keeps the shown vehicle inside the gap its screen leaves for it (the main screen's stage, the
// shop's window between the arrows). Where the authored view would put the heading or a button
// over it, the lens widens and shifts just enough; where it fits, the view stays as authored. The
// camera's glide along the row is untouched: the framing holds for whichever vehicle is shown.
class ShowroomFraming : public engine::Component {
 public:
  engine::Camera* camera = nullptr;
  GameMenu* menu = nullptr;
  // The gaps, one per screen; the first shown one frames the vehicle.
  std::vector<engine::Node*> stages;

  // The shown vehicle with its track on screen (pixels, y up), for the layout's checks.
  std::optional<engine::ScreenRect> VehicleOnScreen() const;

  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void Measure();
  void Frame();

  float authoredFieldOfView_ = 0;
  // The corners of every vehicle and its track, as though each stood at x = 0.
  std::vector<engine::Vec3> points_;
};

}  // namespace railslide
