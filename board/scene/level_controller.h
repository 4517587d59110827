// The board controller of the game scene: builds a level from the pools, turns swipes into moves,
// tests for completion after every move and closes a solved board.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/board_model.h"
#include "board/level.h"
#include "board/move_step.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/types.h"
#include "engine/framework/tween.h"

namespace engine {
class Node;
class ObjectPool;
}  // namespace engine

namespace railslide {

class CellBehaviour;
class MovesCounter;
class SaveScript;
class Swipe;

class LevelController : public engine::Component {
 public:
  // --- authored ---
  engine::Node* topGroundTransform = nullptr;
  engine::Node* bottomGroundTransform = nullptr;
  engine::Node* rightGroundTransform = nullptr;
  engine::Node* leftGroundTransform = nullptr;
  MovesCounter* movesCounter = nullptr;
  SaveScript* saveScript = nullptr;

  // --- runtime ---
  Level* currentLevel = nullptr;  // the level record; the moves counter writes its mirrors
  std::vector<std::vector<CellBehaviour*>> playgroud;  // playgroud[x][y]
  std::vector<engine::WorldPoint> playerMovePath;
  std::vector<engine::WorldPoint> playerStartPath;
  std::vector<engine::WorldPoint> playerFinalPath;
  bool isTouchActive = false;
  bool minesPassed = false;
  int32_t goldBarsPicked = 0;
  engine::WorldPoint firstMinePosition{0, 0, 0};

  // The single controller of the scene (a destroyed one reads as none).
  static LevelController* Instance() { return instance_.Get(); }
  static inline engine::Event<> OnFinalAnimation;
  static inline engine::Event<> OnDisableEnvironment;

  void Load(Level* levelToLoad);
  bool HasMines() const { return hasMines; }
  void SetHasMines(bool value) { hasMines = value; }
  int32_t GoldBarsAmount() const { return goldBarsAmount; }
  void SetGoldBarsAmount(int32_t value) { goldBarsAmount = value; }
  // Stops input and closes the solved board (called by the moves counter).
  void LevelComplete();
  // While the result window waits: the level's starting board again, the line played on it one
  // slide at a time, then the window back. Moves, stars and the save are left as they were.
  void ReplaySolution(std::vector<engine::GridPos> line);
  bool Replaying() const;
  // The rules' view of the board, kept in step with the grid of tiles.
  const BoardModel* Model() const { return state_ ? &state_->board : nullptr; }
  // From the swipe that solves it, before its tile has landed.
  bool Solved() const { return state_ && state_->solved; }

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void LoadLevel();
  void OnLevelLoaded();
  void OnSwipe(engine::GridPos direction);
  void Move(engine::GridPos direction);
  void OnCellMoved();
  void CheckForLevelComplete();
  void CheckTilesAgree() const;
  void UpdatePathCellsGraphics();
  void UpdateMinesRotation(bool forFinalPath);
  void SpawnEnvironment();
  engine::Routine LevelCompleteAnimation();
  engine::Routine ReplayRoutine(std::vector<engine::GridPos> line);
  CellBehaviour* TileAt(engine::GridPos p) const;

  // Ends the closing of a board that is being replaced before it has finished.
  void EndLevelComplete();

  bool hasMines = false;
  int32_t goldBarsAmount = 0;
  // The closing drive's lists, sized when the board is dealt and given to the drive.
  std::vector<engine::WorldPoint> driveBefore_;
  std::vector<engine::WorldPoint> driveAfter_;
  engine::RoutineHandle closing_;
  engine::RoutineHandle replay_;
  bool windowWaiting_ = false;  // the closing is in its pause before the next level
  engine::TweenId closingBuzz_;
  Swipe* swipeControls = nullptr;
  engine::ObjectPool* cellsPool = nullptr;
  engine::ObjectPool* movableEnvironment = nullptr;
  engine::ObjectPool* staticEnvironment = nullptr;
  engine::ObjectPool* railsPool = nullptr;
  engine::ObjectPool* goldItemsPool = nullptr;
  engine::ObjectPool* minesPool = nullptr;
  std::optional<BoardState> state_;
  // What the sliding tile's move does once it lands.
  std::optional<MoveOutcome> landing_;

  static inline engine::Handle<LevelController> instance_;
};

}  // namespace railslide
