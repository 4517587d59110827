// The game scene's interface: heads-up display, tap-to-play overlay, tutorials, banner, result
// window.
#pragma once

#include "engine/core/scene.h"

namespace railslide {

class GameController;
class HintController;
class HudLayout;
class MovesCounter;
class UIController;

struct GameHud {
  UIController* ui = nullptr;
  MovesCounter* moves = nullptr;
  HintController* hints = nullptr;
  HudLayout* layout = nullptr;
};

// Builds the canvas and wires its buttons to the game flow, the moves counter and the display.
GameHud BuildGameHud(engine::Scene& scene, GameController* flow);

}  // namespace railslide
