// The moves counter: moves against the allowance, failure with extra moves, star rating, result
// window.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "progress/daily_record.h"

namespace engine {
class Node;
class Text;
class Slider;
class Button;
}  // namespace engine

namespace railslide {

class StarsUI;

class MovesCounter : public engine::Component {
 public:
  float movesCount = 0;
  float maxMoves = 0;
  int32_t extraMovesMaxUses = 1;
  int32_t extraMovesUsesLeft = 0;
  float total = 0;
  bool showUI = false;
  int32_t stars = 0;
  int32_t earnedStars = 0;
  engine::Text* movesCounterText = nullptr;
  engine::Node* window = nullptr;
  engine::Text* resultText = nullptr;
  engine::Node* win1 = nullptr;
  engine::Button* moreMovesButton = nullptr;
  engine::Node* win2 = nullptr;
  StarsUI* starsPanel = nullptr;
  engine::Node* star1 = nullptr;
  engine::Node* star2 = nullptr;
  engine::Node* star3 = nullptr;
  engine::Slider* movesSlider = nullptr;

  void LevelCompleted();
  void CountStarsResult();
  void ShowWindow();
  void ShowStarsUI();
  void WatchAdForMoreMoves();
  void AddFiveMoreMoves();
  void NextLevel();
  void RestartLevel();
  engine::Routine ShowLevelCompleteCoroutineWorkaround();

  void OnStart() override;
  void OnUpdate() override;
  // Its first-frame reset must come before the game flow starts the first level.
  int ExecutionOrder() const override { return -30; }

 private:
  void LevelFailed();
  // Failing writes the save once when the failed state is entered, not on every frame of it.
  bool failedSaved_ = false;
  DailySolve daily_;  // the latest daily solve, for the result window
};

}  // namespace railslide
