// The game flow of the game scene: which level starts, and advance, restart and skip.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace railslide {

class LevelController;
class MovesCounter;
class PlaySession;
class UIController;
struct Level;
struct PlayMode;

// Runs its start after the save component and the vehicle spawner, so the progress record holds
// the save file and the rider exists when the first level is built.
inline constexpr int kGameControllerExecutionOrder = -10;

class GameController : public engine::Component {
 public:
  // --- wired by the scene ---
  PlaySession* session = nullptr;
  LevelController* board = nullptr;
  MovesCounter* moves = nullptr;
  UIController* ui = nullptr;

  void StartGame();
  void LoadCurrentGame();
  int32_t GetCurrentLevelNumber() const;
  void IncreaseCurrentLevel();
  void OnLevelComplete();
  void OnTapPerformed();
  void ReloadLevel();
  void SkipLevel();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  int ExecutionOrder() const override { return kGameControllerExecutionOrder; }

 private:
  engine::Routine StartRoutineBody();
  // Plays the day's or the code's level when one is open; false when the campaign plays.
  bool StartHandedLevel();
  void Deal(Level& level, const PlayMode& mode, int32_t shownIndex);
  void BlendToLevelMusic();
  // Readies the music of the level after `index` for when this one is solved.
  void PrepareNextMusic(int32_t index);
  engine::Routine NextMusicAfterSettling(std::string track);
  void OnSolved();
  engine::RoutineHandle nextMusic_;
  std::string nextTrack_;  // the track of the level after this one; empty for a handed level
};

}  // namespace railslide
