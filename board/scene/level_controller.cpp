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
#include "engine/core/time.h"
#include "engine/framework/object_pool.h"
#include "engine/framework/player_options.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/framework/tween.h"
#include "engine/framework/vibration.h"
#include "presentation/board_bed.h"
#include "presentation/board_signals.h"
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

// Degrees about the vertical axis go in the middle component, matching the (0, turn, 0) angles
// that rail pieces and mines use.
WorldPoint Turn(int32_t degrees) {
  return {0.0f, static_cast<float>(degrees), 0.0f};
}

void TurnMines(const MineTurns& turns) {
  if (turns.first && MineBehaviour::mineOneRef)
    MineBehaviour::mineOneRef->UpdateRotation(Turn(*turns.first));
  if (turns.second && MineBehaviour::mineTwoRef)
    MineBehaviour::mineTwoRef->UpdateRotation(Turn(*turns.second));
}

}  // namespace

// ------------------------------------------------------------------ lifecycle

void LevelController::OnCreate() {
  cellsPool = engine::ObjectPool::Find("Cell");
  movableEnvironment = engine::ObjectPool::Find("MovableEnvironment");
  staticEnvironment = engine::ObjectPool::Find("StaticCellEnvironment");
  goldItemsPool = engine::ObjectPool::Find("GoldItem");
  minesPool = engine::ObjectPool::Find("MineObject");
  railsPool = engine::ObjectPool::Find("RailsBehaviour");
  swipeControls = node().AddComponent<Swipe>();
  for (auto* e : {&dealt, &landed, &closingBanner, &closingResult, &closingCleared, &closingEnded,
                  &replayStarted, &replayEnded}) {
    e->Reserve(8);
  }
}

void LevelController::OnStart() {
  // The flow may deal the first board before this start: Load listens too.
  if (session && !session->moved.Contains(this, &LevelController::OnMoved)) {
    session->moved.Add(this, &LevelController::OnMoved);
    session->undone.Add(this, &LevelController::OnUndone);
    session->solved.Add(this, &LevelController::OnSolved);
  }
}

// Negative coordinates are rejected before the casts, which would turn them into huge indexes.
// Null stands for any slot without a tile, including every slot while no board is loaded.
CellBehaviour* LevelController::TileAt(GridPos p) const {
  if (p.x < 0 || p.y < 0 || static_cast<size_t>(p.x) >= playgroud.size()) return nullptr;
  const auto& column = playgroud[static_cast<size_t>(p.x)];
  return static_cast<size_t>(p.y) < column.size() ? column[static_cast<size_t>(p.y)] : nullptr;
}

const BoardState* LevelController::Shown() const {
  if (replayState_) return &*replayState_;
  return session ? session->State() : nullptr;
}

const BoardModel* LevelController::Model() const {
  const BoardState* state = Shown();
  return state ? &state->board : nullptr;
}

// ------------------------------------------------------------------ loading

void LevelController::Load(Level* levelToLoad, PlayMode mode) {
  OnStart();
  EndLevelComplete();
  goldBarsPicked = 0;
  minesPassed = false;
  currentLevel = levelToLoad;
  LoadLevel(mode);
}

void LevelController::LoadLevel(const PlayMode& mode) {
  sliding_ = false;
  closePending_ = false;
  undoPending_ = false;
  queued_ = 0;
  accepting_ = false;
  if (!currentLevel || !cellsPool || !session) {
    ReturnPieces();
    engine::Log::Error(
        "LevelController: no level, session or \"Cell\" pool; the board stays empty");
    if (session) session->End();
    return;
  }
  std::optional<BoardModel> dealtBoard = DealTiles();
  if (!dealtBoard) {
    session->End();
    return;
  }
  BoardModel& board = *dealtBoard;
  const GridPos size = board.Size();
  CheckTilesAgree(board);
  UpdatePathCellsGraphics(board);
  SpawnEnvironment(board);
  // The closing drives the route, the finish and the way out on this list: room for the longest.
  // The drive's own lists are handed to it whole; one more point goes in where it sets off.
  const size_t longestDrive = static_cast<size_t>(size.x * size.y) + 2 + playerFinalPath.size();
  playerMovePath.reserve(longestDrive);
  driveBefore_.reserve(longestDrive);
  driveAfter_.reserve(longestDrive);
  engine::Handle<LevelController> self(this);
  ColorsController::AppearingAnimation(0.2f, [self] {
    const BoardModel* shown = self ? self->Model() : nullptr;
    if (!shown || !shown->EmptyCellPosition()) return;
    if (CellBehaviour* empty = self->TileAt(*shown->EmptyCellPosition())) empty->DisableRenderer();
  });
  if (bed) bed->Fit(size);
  const WorldPoint centre{static_cast<float>(size.x) * 0.5f - 0.5f, 0.0f,
                          static_cast<float>(size.y) * 0.5f - 0.5f};
  CameraController::Init(centre, size, true);
  PlayerController::Initialize(playerStartPath);
  accepting_ = true;
  // The session rates a board dealt solved at once; its closing starts from OnSolved.
  session->Start(currentLevel, mode, std::move(board));
  if (session->State()) ShowRoute(*session->State());
  dealt.Raise();
}

void LevelController::ReturnPieces() {
  playgroud.clear();
  playerMovePath.clear();
  for (engine::ObjectPool* pool : {cellsPool, movableEnvironment, staticEnvironment, railsPool}) {
    if (pool) pool->ReturnAll(false);
  }
  if (goldItemsPool) goldItemsPool->ReturnAll(true);
  if (minesPool) minesPool->ReturnAll(false);
}

std::optional<BoardModel> LevelController::DealTiles() {
  ReturnPieces();
  BoardFromLevel built = BoardModel::FromLevel(*currentLevel);
  if (!built.board) {
    // Levels are checked when the level file loads; a record that still cannot be built is left
    // off the board rather than read out of bounds.
    engine::Log::Error("LevelController: " + built.error);
    return std::nullopt;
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
  if (board.HasMines()) {
    // The rules must see the mines where the two mine objects stand.
    std::optional<GridPos> first, second;
    if (MineBehaviour::mineOneRef) first = MineBehaviour::FirstMineIndex();
    if (MineBehaviour::mineTwoRef) second = MineBehaviour::SecondMineIndex();
    board.SetMineSlots(first, second);
  }
  return std::move(built.board);
}

// ------------------------------------------------------------------ moves

void LevelController::OnUpdate() {
  if (!swipeControls) return;
  // Keys within one frame keep their order: each is a move of its own.
  if (swipeControls->KeyMoveCount() > 0) {
    for (size_t i = 0; i < swipeControls->KeyMoveCount(); ++i) {
      RequestMove(swipeControls->KeyMove(i));
    }
    return;
  }
  std::optional<GridPos> d;
  if (swipeControls->SwipeRight()) {
    d = GridPos::Right();
  } else if (swipeControls->SwipeLeft()) {
    d = GridPos::Left();
  } else if (swipeControls->SwipeTop()) {
    d = GridPos::Up();
  } else if (swipeControls->SwipeBottom()) {
    d = GridPos::Down();
  }
  if (d) RequestMove(*d);
}

void LevelController::RequestMove(GridPos direction) {
  if (!accepting_ || !session || !session->Active() || session->Solved()) return;
  if (sliding_) {
    if (queued_ < kQueuedMoves && !undoPending_) queue_[queued_++] = direction;
    return;
  }
  Play(direction);
}

void LevelController::RequestUndo() {
  if (!accepting_ || !session || !session->CanUndo()) return;
  queued_ = 0;
  if (sliding_) {
    undoPending_ = true;
    return;
  }
  session->Undo();
}

void LevelController::Play(GridPos direction) {
  // Both tiles are looked up before the rules move, so a missing tile refuses the move instead of
  // leaving the state a move ahead of the tiles.
  const std::optional<GridPos> empty = session->Board()->EmptyCellPosition();
  if (!empty || !TileAt(*empty) || !TileAt(*empty - direction)) {
    queued_ = 0;
    return;
  }
  // What waits was meant for the board this move would have made.
  if (!session->Play(direction).Moved()) queued_ = 0;
}

void LevelController::OnMoved(const SessionMove& move) {
  RedoPieces(move.outcome.redone);
  landingTurns_ = move.outcome.mineTurns;
  landingUndo_ = false;
  Slide(move.outcome.emptyAfter, move.direction);
  engine::SoundPlayer::Play("swipeClip", 0.8f, 1.0f);
}

void LevelController::OnUndone(const SessionMove& move) {
  queued_ = 0;
  landingTurns_ = {};
  landingUndo_ = true;
  // The tile stands where the move took it, the slot now empty again.
  Slide(move.outcome.emptyAfter, {-move.direction.x, -move.direction.y});
  if (session->State()) UpdatePathCellsGraphics(session->State()->board);
  engine::SoundPlayer::Play("swipeClip", 0.8f, 1.0f);
}

// Swaps the tile at `from` with the empty tile beside it that way, and slides it there.
void LevelController::Slide(GridPos from, GridPos direction) {
  const GridPos to = from + direction;
  CellBehaviour* moving = TileAt(from);
  CellBehaviour* emptyTile = TileAt(to);
  if (!moving || !emptyTile) return;
  playgroud[static_cast<size_t>(from.x)][static_cast<size_t>(from.y)] = emptyTile;
  playgroud[static_cast<size_t>(to.x)][static_cast<size_t>(to.y)] = moving;
  CellBehaviour::SetEmptyCellPosition(from);
  if (const BoardModel* board = Model()) CheckTilesAgree(*board);
  sliding_ = true;
  // Only the address, so the callback fits in place; a board dealt since has cleared sliding_.
  moving->Move(direction, [this] {
    if (sliding_) OnCellMoved();
  });
}

void LevelController::OnCellMoved() {
  sliding_ = false;
  TurnMines(landingTurns_);
  landingTurns_ = {};
  if (replayState_) return;  // a replay shows the line; it neither plays nor scores
  if (engine::Settings::VibrationOn()) engine::Vibration::VibrateShort();
  if (session->State()) ShowRoute(*session->State());
  if (landingUndo_ && session->Board() && session->Board()->HasMines()) {
    UpdateMinesRotation(*session->Board(), false);
  }
  landed.Raise();
  if (closePending_) {
    closePending_ = false;
    LevelComplete();
    return;
  }
  if (undoPending_) {
    undoPending_ = false;
    session->Undo();
    return;
  }
  if (queued_ > 0) {
    const GridPos next = queue_[0];
    std::copy(queue_.begin() + 1, queue_.begin() + static_cast<std::ptrdiff_t>(queued_),
              queue_.begin());
    --queued_;
    Play(next);
  }
}

void LevelController::OnSolved() {
  queued_ = 0;
  undoPending_ = false;
  if (sliding_) {
    closePending_ = true;
  } else {
    LevelComplete();
  }
}

// ------------------------------------------------------------------ completion and rails

// Shows what the last completion test found; the test itself ran with the move.
void LevelController::ShowRoute(const BoardState& state) {
  const RouteSearch& search = state.search;
  playerMovePath = search.playerMovePath;
  firstMinePosition = search.firstMinePosition;
  goldBarsPicked = search.goldBarsPicked;
  minesPassed = search.minesPassed;
  for (const GridPos& slot : search.highlighted) {
    if (CellBehaviour* tile = TileAt(slot); tile && tile->HasGoldBar()) tile->HighlightGoldItem();
  }
}

// The tiles are what the player sees and the state is what the rules decide on; a move that
// touched one and not the other would let them drift apart unnoticed.
void LevelController::CheckTilesAgree(const BoardModel& board) const {
#ifndef NDEBUG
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
  if (board.EmptyCellPosition() &&
      CellBehaviour::EmptyCellPosition() != *board.EmptyCellPosition()) {
    engine::Log::Error("LevelController: the empty tile is not where the board has it");
    std::abort();
  }
#else
  (void)board;
#endif
}

void LevelController::RedoPieces(const RedonePieces& pieces) {
  for (const SlotPiece& sp : pieces) {
    if (CellBehaviour* tile = TileAt(sp.slot))
      tile->UpdateRailsObject(sp.piece.piece, Turn(sp.piece.turn));
  }
}

void LevelController::UpdatePathCellsGraphics(const BoardModel& board) {
  for (const SlotPiece& sp : railslide::UpdatePathCellsGraphics(board)) {
    if (CellBehaviour* tile = TileAt(sp.slot))
      tile->UpdateRailsObject(sp.piece.piece, Turn(sp.piece.turn));
  }
}

void LevelController::UpdateMinesRotation(const BoardModel& board, bool forFinalPath) {
  TurnMines(railslide::UpdateMinesRotation(board, forFinalPath, playerMovePath));
}

// ------------------------------------------------------------------ surroundings

void LevelController::SpawnEnvironment(const BoardModel& board) {
  playerStartPath.clear();
  playerFinalPath.clear();
  const GridPos size = board.Size();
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

  const GridPos start = board.Start();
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

  const GridPos finish = board.Finish();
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
  accepting_ = false;
  closing_ = StartRoutine(LevelCompleteAnimation());
}

bool LevelController::Replaying() const {
  return engine::Engine::Current().Routines().IsRunning(replay_);
}

void LevelController::ReplaySolution(std::vector<GridPos> line) {
  // A replay is accepted only while the closing waits with the drive finished, and one at a time.
  // Earlier it would rebuild the board under the rider.
  if (!windowWaiting_ || Replaying() || !currentLevel) return;
  replay_ = StartRoutine(ReplayRoutine(std::move(line)));
}

engine::Routine LevelController::ReplayRoutine(std::vector<GridPos> line) {
  replayStarted.Raise();
  sliding_ = false;
  std::optional<BoardModel> start = DealTiles();
  if (!start) {
    replayEnded.Raise();
    co_return;
  }
  UpdatePathCellsGraphics(*start);
  SpawnEnvironment(*start);
  replayState_.emplace(std::move(*start));
  replayMoves_ = 0;
  const GridPos size = replayState_->board.Size();
  CameraController::Init(
      {static_cast<float>(size.x) * 0.5f - 0.5f, 0.0f, static_cast<float>(size.y) * 0.5f - 0.5f},
      size, true);
  PlayerController::Initialize(playerStartPath);
  co_await engine::WaitSeconds(0.8);
  for (const GridPos d : line) {
    MoveOutcome outcome = PlayMove(*replayState_, d, true);
    if (!outcome.Moved()) break;
    ++replayMoves_;
    RedoPieces(outcome.redone);
    landingTurns_ = outcome.mineTurns;
    Slide(outcome.emptyAfter, d);
    engine::SoundPlayer::Play("swipeClip", 0.8f, 1.0f);
    co_await engine::WaitSeconds(0.5);
  }
  co_await engine::WaitSeconds(0.5);
  replayEnded.Raise();
}

void LevelController::FinishClosing() {
  if (windowWaiting_ && !Replaying()) windowDone_ = true;
}

void LevelController::EndLevelComplete() {
  StopRoutine(replay_);
  replay_ = {};
  replayState_.reset();
  windowWaiting_ = false;
  windowDone_ = false;
  riding_ = false;
  if (!engine::Engine::Current().Routines().IsRunning(closing_)) return;
  // Everything the closing started belongs to the old board: its drive ends with it, the banner
  // and the buzz are taken back, the solve is forgotten.
  StopRoutine(closing_);
  closing_ = {};
  engine::Tweens::Cancel(closingBuzz_);
  closingCleared.Raise();
}

engine::Routine LevelController::Ride() {
  const BoardModel* board = Model();
  const WorldPoint finishPoint = engine::SlotToWorld(board ? board->Finish() : GridPos{});
  if (board && board->HasMines()) {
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
}

engine::Routine LevelController::LevelCompleteAnimation() {
  closingStep_ = 0;
  riding_ = true;  // from here a tap or key goes straight to the result
  if (const BoardModel* board = Model()) {
    if (const auto slot = board->EmptyCellPosition()) {
      if (CellBehaviour* empty = TileAt(*slot)) empty->EnableRenderer();
    }
  }
  co_await engine::WaitSeconds(0.1);
  ClosingStep(1);
  co_await engine::WaitSeconds(0.3);
  ClosingStep(2);
  co_await engine::WaitSeconds(0.2);
  ClosingStep(3);
  engine::Routine ride = Ride();
  co_await ride;
  riding_ = false;
  engine::Routine result = Result();
  co_await result;
}

// The closing's moments in order; a skip runs those not yet run at once.
void LevelController::ClosingStep(int step) {
  for (int s = closingStep_ + 1; s <= step; ++s) {
    if (s == 1) {
      BoardSignals::OnFinalAnimation.Raise();
      if (HasMines()) UpdateMinesRotation(*Model(), true);
    } else if (s == 2) {
      ColorsController::HideAnimation(0.3f);
    } else if (s == 3) {
      closingBanner.Raise();
      if (engine::Settings::VibrationOn()) {
        closingBuzz_ = engine::Tweens::DelayedCall(
            0.3f, [] { engine::Vibration::VibrateLong(); }, this);
      }
    }
  }
  closingStep_ = std::max(closingStep_, step);
}

void LevelController::SkipRide() {
  if (!riding_) return;
  riding_ = false;
  // The ride is a step of the closing: it ends with it.
  StopRoutine(closing_);
  ClosingStep(3);
  if (!playerFinalPath.empty()) PlayerController::JumpTo(playerFinalPath.back());
  closing_ = StartRoutine(Result());
}

engine::Routine LevelController::Result() {
  closingResult.Raise();
  BoardSignals::OnDisableEnvironment.Raise();
  windowWaiting_ = true;
  windowDone_ = false;
  // The result window decides when the next level comes: by its own countdown or by NEXT.
  while (!windowDone_ || Replaying()) co_await engine::NextFrame{};
  windowWaiting_ = false;
  for (engine::ObjectPool* pool : {movableEnvironment, staticEnvironment, railsPool}) {
    if (pool) pool->ReturnAll(false);
  }
  closing_ = {};  // done: the next board's load must not end this routine from inside it
  closingEnded.Raise();
}

}  // namespace railslide
