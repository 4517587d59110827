// The board controller of the game scene: deals a level's tiles from the pools, turns swipes and
// keys into the play session's moves, animates what the session says happened and closes a
// solved board.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "board/board_model.h"
#include "board/level.h"
#include "board/move_step.h"
#include "board/scene/play_session.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/types.h"
#include "engine/framework/tween.h"

namespace engine {
class Node;
class ObjectPool;
}  // namespace engine

namespace railslide {

class BoardBed;
class CellBehaviour;
class Swipe;

class LevelController : public engine::Component {
 public:
  // --- authored ---
  engine::Node* topGroundTransform = nullptr;
  engine::Node* bottomGroundTransform = nullptr;
  engine::Node* rightGroundTransform = nullptr;
  engine::Node* leftGroundTransform = nullptr;
  PlaySession* session = nullptr;
  BoardBed* bed = nullptr;

  // --- runtime ---
  Level* currentLevel = nullptr;
  std::vector<std::vector<CellBehaviour*>> playgroud;  // playgroud[x][y]
  std::vector<engine::WorldPoint> playerMovePath;
  std::vector<engine::WorldPoint> playerStartPath;
  std::vector<engine::WorldPoint> playerFinalPath;
  bool minesPassed = false;
  int32_t goldBarsPicked = 0;
  engine::WorldPoint firstMinePosition{0, 0, 0};

  // Moves pressed while a tile slides wait, in order, up to this many.
  static constexpr size_t kQueuedMoves = 3;

  // What the board shows, for the display and the game flow to follow.
  engine::Event<> dealt;           // a new board is on the table
  engine::Event<> landed;          // a slide has ended and the board is at rest
  engine::Event<> closingBanner;   // the closing shows its banner
  engine::Event<> closingResult;   // the ride is over: the result window's turn
  engine::Event<> closingCleared;  // a closing was cut short by a new board
  engine::Event<> closingEnded;    // the result window has let go: the next level's turn
  engine::Event<> replayStarted;
  engine::Event<> replayEnded;

  // Deals `levelToLoad` and starts the session on it in `mode`.
  void Load(Level* levelToLoad, PlayMode mode);
  bool HasMines() const { return Model() && Model()->HasMines(); }
  int32_t GoldBarsAmount() const { return Model() ? Model()->GoldBarsAmount() : 0; }
  // A swipe, key or button's move: played now, or kept while a tile slides.
  void RequestMove(engine::GridPos direction);
  // Takes back the last move, once any slide under way has ended.
  void RequestUndo();
  // While the result window waits: the level's starting board again, the line played on it one
  // slide at a time, then the window back. The session is left as it was.
  void ReplaySolution(std::vector<engine::GridPos> line);
  bool Replaying() const;
  // The moves the replay has shown so far.
  int32_t ReplayMoves() const { return replayMoves_; }
  // Takes swipes now: dealt, not sliding, closing or replaying.
  bool AtRest() const { return accepting_ && !sliding_; }
  bool Sliding() const { return sliding_; }
  size_t QueuedMoves() const { return queued_; }
  // The closing up to the result window: a tap or key skips the rest of it.
  bool Riding() const { return riding_; }
  void SkipRide();
  // The result window's wait before the next level is over (by the player's NEXT or the clock).
  void FinishClosing();
  bool WindowWaiting() const { return windowWaiting_; }
  // The rules' view of the board, kept in step with the grid of tiles.
  const BoardModel* Model() const;
  // From the swipe that solves it, before its tile has landed.
  bool Solved() const { return session && session->Solved(); }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void LoadLevel(const PlayMode& mode);
  void ReturnPieces();
  // The level's tiles, mines and gold from the pools; the board they make.
  std::optional<BoardModel> DealTiles();
  void Play(engine::GridPos direction);
  void OnMoved(const SessionMove& move);
  void OnUndone(const SessionMove& move);
  void OnSolved();
  void Slide(engine::GridPos from, engine::GridPos direction);
  void OnCellMoved();
  void ShowRoute(const BoardState& state);
  void CheckTilesAgree(const BoardModel& board) const;
  void RedoPieces(const RedonePieces& pieces);
  void UpdatePathCellsGraphics(const BoardModel& board);
  void UpdateMinesRotation(const BoardModel& board, bool forFinalPath);
  void SpawnEnvironment(const BoardModel& board);
  void LevelComplete();
  engine::Routine LevelCompleteAnimation();
  engine::Routine Ride();
  engine::Routine Result();
  void ClosingStep(int step);
  engine::Routine ReplayRoutine(std::vector<engine::GridPos> line);
  CellBehaviour* TileAt(engine::GridPos p) const;
  // The board on the table: the session's, or the replay's own copy while it plays.
  const BoardState* Shown() const;

  // Ends the closing of a board that is being replaced before it has finished.
  void EndLevelComplete();

  // The closing drive's lists, sized when the board is dealt and given to the drive.
  std::vector<engine::WorldPoint> driveBefore_;
  std::vector<engine::WorldPoint> driveAfter_;
  engine::RoutineHandle closing_;
  engine::RoutineHandle replay_;
  bool accepting_ = false;
  bool sliding_ = false;
  bool closePending_ = false;  // solved by the slide under way
  bool undoPending_ = false;
  bool riding_ = false;
  int closingStep_ = 0;
  bool windowWaiting_ = false;  // the closing is in its pause before the next level
  bool windowDone_ = false;
  std::array<engine::GridPos, kQueuedMoves> queue_{};
  size_t queued_ = 0;
  engine::TweenId closingBuzz_;
  Swipe* swipeControls = nullptr;
  engine::ObjectPool* cellsPool = nullptr;
  engine::ObjectPool* movableEnvironment = nullptr;
  engine::ObjectPool* staticEnvironment = nullptr;
  engine::ObjectPool* railsPool = nullptr;
  engine::ObjectPool* goldItemsPool = nullptr;
  engine::ObjectPool* minesPool = nullptr;
  std::optional<BoardState> replayState_;
  int32_t replayMoves_ = 0;
  // The mines' turns the sliding tile's move brings once it lands.
  MineTurns landingTurns_;
  bool landingUndo_ = false;
};

}  // namespace railslide
