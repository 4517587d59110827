// The board controller: level building, moves, the completion test, surroundings and the closing.
#include "board/scene/level_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "board/rail_shapes.h"
#include "board/scene/swipe.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/framework/object_pool.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/framework/tween.h"
#include "engine/framework/vibration.h"
#include "flow/game_controller.h"
#include "flow/moves_counter.h"
#include "flow/ui_controller.h"
#include "presentation/camera_controller.h"
#include "presentation/cell_behaviour.h"
#include "presentation/colors_controller.h"
#include "presentation/mine_behaviour.h"
#include "presentation/rails_behaviour.h"
#include "rider/player_controller.h"

namespace railslide {

using engine::GridPos;
using engine::Vec3;
using engine::WorldPoint;

namespace {

WorldPoint Turn(int32_t degrees) {
  return {0.0f, static_cast<float>(degrees), 0.0f};
}

void SetNodeActive(engine::Node* node, bool active) {
  if (node) node->SetActive(active);
}

}  // namespace

// ------------------------------------------------------------------ lifecycle

void LevelController::OnCreate() {
  if (instance_) {
    Destroy();
    return;
  }
  instance_ = this;
  cellsPool = engine::ObjectPool::Find("Cell");
  movableEnvironment = engine::ObjectPool::Find("MovableEnvironment");
  staticEnvironment = engine::ObjectPool::Find("StaticCellEnvironment");
  goldItemsPool = engine::ObjectPool::Find("GoldItem");
  minesPool = engine::ObjectPool::Find("MineObject");
  railsPool = engine::ObjectPool::Find("RailsBehaviour");
  swipeControls = node().AddComponent<Swipe>();
}

void LevelController::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

CellBehaviour* LevelController::TileAt(GridPos p) const {
  if (p.x < 0 || p.y < 0 || static_cast<size_t>(p.x) >= playgroud.size()) return nullptr;
  const auto& column = playgroud[static_cast<size_t>(p.x)];
  return static_cast<size_t>(p.y) < column.size() ? column[static_cast<size_t>(p.y)] : nullptr;
}

// ------------------------------------------------------------------ loading

void LevelController::Load(Level* levelToLoad) {
  EndLevelComplete();
  goldBarsAmount = 0;
  goldBarsPicked = 0;
  minesPassed = false;
  isTouchActive = true;
  hasMines = false;
  currentLevel = levelToLoad;
  LoadLevel();
  if (state_) CheckForLevelComplete();
}

void LevelController::LoadLevel() {
  playgroud.clear();
  playerMovePath.clear();
  landing_.reset();

  for (engine::ObjectPool* pool : {cellsPool, movableEnvironment, staticEnvironment, railsPool}) {
    if (pool) pool->ReturnAll(false);
  }
  if (goldItemsPool) goldItemsPool->ReturnAll(true);
  if (minesPool) minesPool->ReturnAll(false);

  state_.reset();
  if (!currentLevel || !cellsPool) {
    engine::Log::Error("LevelController: no level or no \"Cell\" pool; the board stays empty");
    return;
  }
  BoardFromLevel built = BoardModel::FromLevel(*currentLevel);
  if (!built.board) {
    // Levels are checked when the level file loads; a record that still cannot be built is left
    // off the board rather than read out of bounds.
    engine::Log::Error("LevelController: " + built.error);
    return;
  }
  BoardModel& board = *built.board;

  const GridPos size = board.Size();
  for (int32_t x = 0; x < size.x; ++x) {
    std::vector<CellBehaviour*> column;
    for (int32_t y = 0; y < size.y; ++y) {
      auto* cell = cellsPool->Take<CellBehaviour>(engine::SlotToWorld({x, y}));
      const Cell c = board.At({x, y});
      cell->Init(c.type, c.extraProperty, currentLevel);
      column.push_back(cell);
    }
    playgroud.push_back(std::move(column));
  }
  if (hasMines) {
    // The rules must see the mines where the two mine objects stand.
    std::optional<GridPos> first, second;
    if (MineBehaviour::mineOneRef) first = MineBehaviour::FirstMineIndex();
    if (MineBehaviour::mineTwoRef) second = MineBehaviour::SecondMineIndex();
    board.SetMineSlots(first, second);
  }
  state_.emplace(std::move(board));
  CheckTilesAgree();

  UpdatePathCellsGraphics();
  SpawnEnvironment();
  // The closing drives the route, the finish and the way out on this list: room for the longest.
  // The drive's own lists are handed to it whole; one more point goes in where it sets off.
  const size_t longestDrive = static_cast<size_t>(size.x * size.y) + 2 + playerFinalPath.size();
  playerMovePath.reserve(longestDrive);
  driveBefore_.reserve(longestDrive);
  driveAfter_.reserve(longestDrive);
  engine::Handle<LevelController> self(this);
  ColorsController::AppearingAnimation(0.2f, [self] {
    if (!self || !self->state_ || !self->state_->board.EmptyCellPosition()) return;
    if (CellBehaviour* empty = self->TileAt(*self->state_->board.EmptyCellPosition())) {
      empty->DisableRenderer();
    }
  });
  OnLevelLoaded();
}

void LevelController::OnLevelLoaded() {
  const GridPos size = state_->board.Size();
  const WorldPoint centre{static_cast<float>(size.x) * 0.5f - 0.5f, 0.0f,
                          static_cast<float>(size.y) * 0.5f - 0.5f};
  CameraController::Init(centre, size, true);
  PlayerController::Initialize(playerStartPath);
  if (UIController* ui = UIController::Instance()) {
    if (hasMines) ui->ShowMinesTutorialPanel();
    if (goldBarsAmount > 0) ui->ShowGoldTutorialPanel();
  }
}

// ------------------------------------------------------------------ moves

void LevelController::OnUpdate() {
  if (!isTouchActive || !swipeControls) return;
  if (swipeControls->SwipeRight()) {
    OnSwipe(GridPos::Right());
  } else if (swipeControls->SwipeLeft()) {
    OnSwipe(GridPos::Left());
  } else if (swipeControls->SwipeTop()) {
    OnSwipe(GridPos::Up());
  } else if (swipeControls->SwipeBottom()) {
    OnSwipe(GridPos::Down());
  }
}

void LevelController::OnSwipe(GridPos direction) {
  if (!state_ || !movesCounter || !isTouchActive) return;
  Move(direction);
}

void LevelController::Move(GridPos direction) {
  // Both tiles are looked up before the rules move, so a missing tile refuses the move instead of
  // leaving the state a move ahead of the tiles.
  const std::optional<GridPos> empty = state_->board.EmptyCellPosition();
  if (!empty) return;
  const GridPos e = *empty;
  const GridPos o = e - direction;
  CellBehaviour* emptyTile = TileAt(e);
  CellBehaviour* moving = TileAt(o);
  if (!emptyTile || !moving) return;
  MoveOutcome outcome =
      PlayMove(*state_, direction, movesCounter->movesCount < movesCounter->maxMoves);
  if (!outcome.Moved()) return;
  isTouchActive = false;
  playgroud[static_cast<size_t>(o.x)][static_cast<size_t>(o.y)] = emptyTile;
  playgroud[static_cast<size_t>(e.x)][static_cast<size_t>(e.y)] = moving;
  CellBehaviour::SetEmptyCellPosition(o);
  CheckTilesAgree();

  for (const SlotPiece& sp : outcome.redone) {
    if (CellBehaviour* tile = TileAt(sp.slot))
      tile->UpdateRailsObject(sp.piece.piece, Turn(sp.piece.turn));
  }
  landing_ = std::move(outcome);
  // Only the address, so the callback fits in place; the controller in charge when the slide
  // ends is asked whether it is still this one.
  moving->Move(direction, [this] {
    if (Instance() == this) OnCellMoved();
  });
  engine::SoundPlayer::Play("swipeClip", 0.8f, 1.0f);
}

void LevelController::OnCellMoved() {
  const bool replaying = Replaying();
  if (!replaying) isTouchActive = true;
  if (!landing_) return;
  const MoveOutcome outcome = std::move(*landing_);
  landing_.reset();
  if (hasMines) {
    if (outcome.mineTurns.first && MineBehaviour::mineOneRef) {
      MineBehaviour::mineOneRef->UpdateRotation(Turn(*outcome.mineTurns.first));
    }
    if (outcome.mineTurns.second && MineBehaviour::mineTwoRef) {
      MineBehaviour::mineTwoRef->UpdateRotation(Turn(*outcome.mineTurns.second));
    }
  }
  if (replaying) return;  // a replay shows the line; it neither plays nor scores
  if (engine::Settings::VibrationOn()) engine::Vibration::VibrateShort();
  CheckForLevelComplete();
}

// ------------------------------------------------------------------ completion and rails

// Shows what the last completion test found; the test itself ran with the move.
void LevelController::CheckForLevelComplete() {
  if (!state_) return;
  const RouteSearch& search = state_->search;
  playerMovePath = search.playerMovePath;
  firstMinePosition = search.firstMinePosition;
  goldBarsPicked = search.goldBarsPicked;
  minesPassed = search.minesPassed;
  for (const GridPos& slot : search.highlighted) {
    if (CellBehaviour* tile = TileAt(slot); tile && tile->HasGoldBar()) tile->HighlightGoldItem();
  }
  if (!state_->solved || !movesCounter) return;
  movesCounter->showUI = true;
  movesCounter->LevelCompleted();
}

// The tiles are what the player sees and the state is what the rules decide on; a move that
// touched one and not the other would let them drift apart unnoticed.
void LevelController::CheckTilesAgree() const {
#ifndef NDEBUG
  const BoardModel& board = state_->board;
  for (int32_t i = 0; i < board.SlotCount(); ++i) {
    const GridPos p = board.SlotAt(i);
    const CellBehaviour* tile = TileAt(p);
    const Cell cell = board.At(p);
    if (!tile || tile->Type() != cell.type || tile->IsMine() != cell.IsMine() ||
        tile->HasGoldBar() != cell.HasGoldBar()) {
      engine::Log::Error("LevelController: the tile at (" + std::to_string(p.x) + ", " +
                         std::to_string(p.y) + ") disagrees with the board");
      std::abort();
    }
  }
  if (hasMines != board.HasMines() || goldBarsAmount != board.GoldBarsAmount()) {
    engine::Log::Error("LevelController: the tiles' mines or gold bars disagree with the board");
    std::abort();
  }
  if (board.EmptyCellPosition() &&
      CellBehaviour::EmptyCellPosition() != *board.EmptyCellPosition()) {
    engine::Log::Error("LevelController: the empty tile is not where the board has it");
    std::abort();
  }
#endif
}

void LevelController::UpdatePathCellsGraphics() {
  for (const SlotPiece& sp : railslide::UpdatePathCellsGraphics(state_->board)) {
    if (CellBehaviour* tile = TileAt(sp.slot))
      tile->UpdateRailsObject(sp.piece.piece, Turn(sp.piece.turn));
  }
}

void LevelController::UpdateMinesRotation(bool forFinalPath) {
  if (!state_) return;
  const MineTurns turns =
      railslide::UpdateMinesRotation(state_->board, forFinalPath, playerMovePath);
  if (turns.first && MineBehaviour::mineOneRef)
    MineBehaviour::mineOneRef->UpdateRotation(Turn(*turns.first));
  if (turns.second && MineBehaviour::mineTwoRef)
    MineBehaviour::mineTwoRef->UpdateRotation(Turn(*turns.second));
}

// ------------------------------------------------------------------ surroundings

void LevelController::SpawnEnvironment() {
  playerStartPath.clear();
  playerFinalPath.clear();
  const GridPos size = state_->board.Size();
  const int32_t W = size.x;
  const int32_t H = size.y;
  const int32_t a = std::max(W, H);
  const int32_t nb = std::max(a, 4);
  const int32_t nt = a + 3;
  const auto f = [](int32_t v) { return static_cast<float>(v); };

  auto place = [](engine::Node* ground, Vec3 scale, Vec3 position) {
    if (!ground) return;
    ground->SetLocalScale(scale);
    ground->SetPosition(position);
  };
  place(topGroundTransform, {f(W), 1, f(nt)},
        {f(W) * 0.5f - 0.5f, -0.501f, f(H) - 0.5f + f(nt) * 0.5f});
  place(bottomGroundTransform, {f(W), 1, f(nb)},
        {f(W) * 0.5f - 0.5f, -0.501f, -0.5f - f(nb) * 0.5f});
  // The side strips run exactly from the bottom strip's near end to the top strip's far end: on
  // a small board (nb above a) a strip centred otherwise stood out past the top strip, and its
  // end face showed as a dark post beyond the lead-out.
  const float sideCentre = (f(H) + f(nt) - f(nb) - 1) * 0.5f;
  place(rightGroundTransform, {3, 1, f(nt + nb + H)},
        {f(W) - 0.5f + 3 * 0.5f, -0.501f, sideCentre});
  place(leftGroundTransform, {3, 1, f(nt + nb + H)}, {-0.5f - 3 * 0.5f, -0.501f, sideCentre});

  if (!railsPool) return;
  auto lay = [this](GridPos c, Rails piece, int32_t turn) -> RailsBehaviour* {
    auto* rails = railsPool->Take<RailsBehaviour>(engine::SlotToWorld(c));
    if (rails) rails->Init(piece, Turn(turn), nullptr);
    return rails;
  };

  const GridPos start = state_->board.Start();
  GridPos c{start.x, start.y - 1};
  for (int32_t i = 0; i < nb; ++i) {
    RailsBehaviour* placed = lay(c, Rails::Straight, 0);
    playerStartPath.push_back(engine::SlotToWorld(c));
    const float r = engine::Random::Value();
    if (i > 0 && r < 0.3f) {
      const int32_t k = engine::Random::Range(0, 2);
      if (placed) placed->Init(Rails::Turn, Turn(k == 1 ? 0 : 270));
      c.x += k == 1 ? 1 : -1;
      lay(c, Rails::Turn, k == 1 ? 180 : 90);
      playerStartPath.push_back(engine::SlotToWorld(c));
    }
    c.y -= 1;
  }
  std::reverse(playerStartPath.begin(), playerStartPath.end());

  const GridPos finish = state_->board.Finish();
  c = {finish.x, finish.y + 1};
  for (int32_t i = 0; i < nt; ++i) {
    RailsBehaviour* placed = lay(c, Rails::Straight, 0);
    playerFinalPath.push_back(engine::SlotToWorld(c));
    const float r = engine::Random::Value();
    if (r < 0.3f) {
      const int32_t k = engine::Random::Range(0, 2);
      if (placed) placed->Init(Rails::Turn, Turn(k == 1 ? 90 : 180));
      c.x += k == 1 ? 1 : -1;
      lay(c, Rails::Turn, k == 1 ? 270 : 0);
      playerFinalPath.push_back(engine::SlotToWorld(c));
    }
    c.y += 1;
  }
}

// ------------------------------------------------------------------ closing

void LevelController::LevelComplete() {
  isTouchActive = false;
  closing_ = StartRoutine(LevelCompleteAnimation());
}

bool LevelController::Replaying() const {
  return engine::Engine::Current().Routines().IsRunning(replay_);
}

void LevelController::ReplaySolution(std::vector<GridPos> line) {
  if (!windowWaiting_ || Replaying() || !currentLevel) return;
  replay_ = StartRoutine(ReplayRoutine(std::move(line)));
}

engine::Routine LevelController::ReplayRoutine(std::vector<GridPos> line) {
  const float moves = movesCounter ? movesCounter->movesCount : 0;
  const bool showWindow =
      movesCounter && movesCounter->window && movesCounter->window->ActiveSelf();
  if (movesCounter) SetNodeActive(movesCounter->window, false);
  LoadLevel();
  if (!state_) co_return;
  if (movesCounter) movesCounter->movesCount = 0;  // the line is played within the level's limit
  if (UIController* ui = UIController::Instance()) {
    SetNodeActive(ui->goldTutorialPanel, false);
    SetNodeActive(ui->minesTutorialPanel, false);
  }
  co_await engine::WaitSeconds(0.8);
  for (const GridPos d : line) {
    if (!state_ || !railslide::IsMoveAlowed(state_->board, d)) break;
    Move(d);
    co_await engine::WaitSeconds(0.5);
  }
  co_await engine::WaitSeconds(0.5);
  if (movesCounter) {
    movesCounter->movesCount = moves;
    if (showWindow) SetNodeActive(movesCounter->window, true);
  }
}

void LevelController::EndLevelComplete() {
  StopRoutine(replay_);
  replay_ = {};
  windowWaiting_ = false;
  if (!engine::Engine::Current().Routines().IsRunning(closing_)) return;
  // Everything the closing started belongs to the old board: its drive ends with it (the drive
  // is a step of this routine), the banner and the buzz are taken back, the solve is forgotten.
  StopRoutine(closing_);
  closing_ = {};
  engine::Tweens::Cancel(closingBuzz_);
  if (UIController* ui = UIController::Instance()) ui->ClearLevelComplete();
  if (movesCounter) movesCounter->showUI = false;
}

engine::Routine LevelController::LevelCompleteAnimation() {
  if (const auto slot = state_ ? state_->board.EmptyCellPosition() : std::nullopt) {
    if (CellBehaviour* empty = TileAt(*slot)) empty->EnableRenderer();
  }
  co_await engine::WaitSeconds(0.1);
  OnFinalAnimation.Raise();
  if (hasMines) UpdateMinesRotation(true);
  co_await engine::WaitSeconds(0.3);
  ColorsController::HideAnimation(0.3f);
  co_await engine::WaitSeconds(0.2);
  if (UIController* ui = UIController::Instance(); ui && ui->IsActiveAndEnabled())
    ui->ShowLevelComplete();
  if (engine::Settings::VibrationOn()) {
    closingBuzz_ = engine::Tweens::DelayedCall(
        0.3f, [] { engine::Vibration::VibrateLong(); }, this);
  }

  const WorldPoint finishPoint = engine::SlotToWorld(state_ ? state_->board.Finish() : GridPos{});
  if (hasMines) {
    int64_t i = -1;
    for (size_t k = 0; k < playerMovePath.size(); ++k) {
      if (engine::SamePoint(playerMovePath[k], firstMinePosition)) {
        i = static_cast<int64_t>(k);
        break;
      }
    }
    driveBefore_.assign(playerMovePath.begin(), playerMovePath.begin() + (i + 1));
    driveAfter_.assign(playerMovePath.begin() + (i + 1), playerMovePath.end());
    driveAfter_.push_back(finishPoint);
    driveAfter_.insert(driveAfter_.end(), playerFinalPath.begin(), playerFinalPath.end());
    engine::Routine drive =
        PlayerController::MoveWithMinesCoroutine(std::move(driveBefore_), std::move(driveAfter_));
    co_await drive;
  } else {
    driveAfter_.assign(playerMovePath.begin(), playerMovePath.end());
    driveAfter_.push_back(finishPoint);
    driveAfter_.insert(driveAfter_.end(), playerFinalPath.begin(), playerFinalPath.end());
    engine::Routine drive = PlayerController::MoveCoroutine(std::move(driveAfter_));
    co_await drive;
  }

  if (movesCounter && movesCounter->earnedStars >= 1) movesCounter->ShowWindow();
  OnDisableEnvironment.Raise();
  windowWaiting_ = true;
  co_await engine::WaitSeconds(2.0);
  while (Replaying()) co_await engine::NextFrame{};
  windowWaiting_ = false;
  if (UIController* ui = UIController::Instance()) ui->HideLevelComplete();
  for (engine::ObjectPool* pool : {movableEnvironment, staticEnvironment, railsPool}) {
    if (pool) pool->ReturnAll(false);
  }
  closing_ = {};  // done: the next board's load must not end this routine from inside it
  if (GameController* flow = GameController::Instance()) flow->OnLevelComplete();
}

}  // namespace railslide
