// The game scene's keys beyond the board: Esc pauses and goes back, and a key starts the level.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Node;
}  // namespace engine

namespace railslide {

class GameController;
class LevelController;
class MovesCounter;
class UIController;

// The pause menu holds the game (time stands still) under a pop-up with resume, restart,
// settings and menu, and the key help. Esc closes the settings, then the pause menu; in play
// it opens the pause menu.
class PauseMenu : public engine::Component {
 public:
  engine::Node* panel = nullptr;
  MovesCounter* movesCounter = nullptr;
  UIController* ui = nullptr;
  GameController* flow = nullptr;
  LevelController* board = nullptr;

  bool IsOpen() const;
  void Open();
  void ResumeButton();
  void RestartButton();
  void SettingsButton();
  void MenuButton();
  // A board in play: no pop-up is up, so the arrows slide tiles rather than move the focus.
  bool BoardInPlay() const;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Close();
  float heldTimeScale_ = 1;
};

}  // namespace railslide
