// The moves counter: the play session's moves against the allowance, failure with extra moves,
// star rating and the result window with its countdown to the next level.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "progress/daily_record.h"

namespace engine {
class Node;
class Text;
class Slider;
class Button;
}  // namespace engine

namespace railslide {

class GameController;
class LevelController;
class PlaySession;
struct SessionMove;
class StarsUI;
class UIController;

// How long the result window waits before the next level when the player leaves it alone.
inline constexpr int32_t kResultWindowSeconds = 2;

class MovesCounter : public engine::Component {
 public:
  // --- wired by the scene ---
  PlaySession* session = nullptr;
  LevelController* board = nullptr;
  GameController* flow = nullptr;
  UIController* ui = nullptr;
  engine::Text* movesCounterText = nullptr;
  engine::Node* window = nullptr;
  engine::Text* resultText = nullptr;
  engine::Node* win1 = nullptr;
  engine::Button* moreMovesButton = nullptr;
  engine::Node* win2 = nullptr;
  engine::Text* nextText = nullptr;  // NEXT, with the seconds left while it counts
  StarsUI* starsPanel = nullptr;
  engine::Node* star1 = nullptr;
  engine::Node* star2 = nullptr;
  engine::Node* star3 = nullptr;
  engine::Slider* movesSlider = nullptr;

  // --- the last result ---
  float total = 0;
  int32_t stars = 0;
  int32_t earnedStars = 0;

  int32_t MovesCount() const;
  int32_t MaxMoves() const;
  // A result is on its way or showing: the board takes no moves.
  bool ShowUI() const { return showUI_; }
  // The seconds NEXT still counts, or -1 once it has stopped (or never counted).
  int32_t CountdownLeft() const { return countdown_; }

  void WatchAdForMoreMoves();
  void AddFiveMoreMoves();
  void NextLevel();
  void RestartLevel();
  void UndoFromFailure();
  // Any touch of the result window: the player is reading it, so it waits for NEXT.
  void StopCountdown();
  // The flow may deal the first board before this start, so it listens from there too.
  void Listen();

  void OnStart() override;
  void OnUpdate() override;
  // Its first-frame reset must come before the game flow starts the first level.
  int ExecutionOrder() const override { return -30; }

 private:
  void OnStarted();
  void OnSolved();
  void OnOutOfMoves();
  void OnUndoneMove(const SessionMove& move);
  void OnBackInPlay();
  void OnLanded();
  void OnClosingResult();
  void OnClosingCleared();
  void OnReplayStarted();
  void OnReplayEnded();
  void LevelFailed();
  void CountStarsResult();
  void ShowWindow();
  void ShowStarsUI();
  void HideWindow();
  void ShowNextText();
  engine::Routine Countdown();

  bool listening_ = false;
  bool showUI_ = false;
  bool failPending_ = false;
  bool windowBeforeReplay_ = false;
  int32_t countdown_ = -1;
  engine::RoutineHandle countdownRoutine_;
  DailySolve daily_;  // the latest daily solve, for the result window
};

}  // namespace railslide
