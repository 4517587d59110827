// The game flow of the game scene: which level starts, and advance, restart and skip.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

namespace railslide {

class LevelController;

// Runs its start after the save component and the vehicle spawner, so the progress record holds
// the save file and the rider exists when the first level is built.
inline constexpr int kGameControllerExecutionOrder = -10;

class GameController : public engine::Component {
 public:
  static GameController* Instance() { return instance_.Get(); }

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
  // Plays the code's level when one is open; false when the campaign plays.
  bool StartCodeLevel();
  void BlendToLevelMusic();
  static inline engine::Handle<GameController> instance_;
};

}  // namespace railslide
