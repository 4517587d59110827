// The game scene's interface: heads-up display, tap-to-play overlay, tutorials, banner, result
// window.
#pragma once

#include "engine/core/scene.h"

namespace railslide {

class GameController;
class HintController;
class HudLayout;
class LevelController;
class MovesCounter;
class PauseMenu;
class PlaySession;
class UIController;

struct GameHud {
  UIController* ui = nullptr;
  MovesCounter* moves = nullptr;
  HintController* hints = nullptr;
  HudLayout* layout = nullptr;
  PauseMenu* pause = nullptr;
};

// Builds the canvas and wires its buttons to the game flow, the session, the moves counter and
// the display; the scene hands them the board once it exists.
GameHud BuildGameHud(engine::Scene& scene, GameController* flow, PlaySession* session);
void WireBoard(const GameHud& hud, LevelController* board);

}  // namespace railslide
