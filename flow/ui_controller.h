// The in-game heads-up display: level number, currency, tap-to-play overlay, tutorials, banner.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace engine {
// Declares a component that holds pointers to the scene's display nodes and offers the operations
// other components call on them. One live controller is reachable through Instance, which OnCreate
// fills and OnDestroy empties. Most operations act at once; the level-end banner runs as a routine
// whose handle is kept here, so it can be stopped halfway.
class Node;
class Text;
class AlphaGroup;
}  // namespace engine

namespace railslide {

class CurrencyParticlesController;
class GameController;
class HintController;
class LevelController;
class MovesCounter;
class PlaySession;
struct PlayMode;

class UIController : public engine::Component {
 public:
  // --- wired by the scene ---
  PlaySession* session = nullptr;
  LevelController* board = nullptr;
  GameController* flow = nullptr;
  MovesCounter* moves = nullptr;
  HintController* hints = nullptr;

  engine::Node* menuPanel = nullptr;
  engine::Node* gamePanel = nullptr;
  engine::Node* goldTutorialPanel = nullptr;
  engine::Node* minesTutorialPanel = nullptr;
  // An alpha group rather than a plain node, because the banner is faded in and out.
  engine::AlphaGroup* levelCompletePanel = nullptr;
  engine::Node* levelCompleteParticle = nullptr;
  engine::Node* reloadButton = nullptr;
  engine::Node* devPanel = nullptr;
  CurrencyParticlesController* currencyParticles = nullptr;
  engine::Node* feedbackPopUp = nullptr;
  engine::Text* feedbackText = nullptr;
  engine::Text* levelText = nullptr;
  engine::Text* levelCompleteText = nullptr;
  engine::Text* levelCompleteBestText = nullptr;  // the player's moves beside the optimum
  engine::Text* currentMoneyText = nullptr;
  engine::Node* startCurrencyTransform = nullptr;
  engine::Node* endCurrencyTransform = nullptr;

  void UpdateLevelText(const PlayMode& mode, int32_t newLevelIndex);
  void UpdateMoneyAmountText(int32_t moneyAmount, bool showParticleAnimation, int32_t earnedMoney);
  void SetFeedbackPopUp(const std::string& popUptext);
  void ShowMenu();
  void HideMenu();
  void ShowGoldTutorialPanel();
  void ShowMinesTutorialPanel();
  void ShowLevelComplete();
  engine::Routine ShowLevelCompleteCoroutine();
  void HideLevelComplete();
  // Takes the banner off at once, its routine included: the board it announced is gone.
  void ClearLevelComplete();
  void ReloadButton();
  void MainMenu();
  void ResetProgressButton();
  void PrevLevelButton();
  void NextLevelButton();
  void HideDevPanelButton();

  void UndoButton();

  void OnCreate() override;
  void OnStart() override;

 private:
  void OnDealt();
  void OnReplayStarted();
  engine::RoutineHandle levelComplete_;
};

}  // namespace railslide
