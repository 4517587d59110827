// The level being played: the board state, the moves used and allowed, the mode and the history
// of states. Commands go in, events come out; views animate what they hear and never write here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/move_step.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/types.h"

namespace railslide {

struct Level;

enum class PlayKind { Campaign, Daily, SharedCode, EditorTest };

// What is played and so which record a result goes to: the campaign's stars and save, the day's
// own record, or the code's stars file.
struct PlayMode {
  PlayKind kind = PlayKind::Campaign;
  int32_t levelIndex = 0;  // the campaign's, 0-based
  std::string code;        // a shared code's or the editor's
  int64_t day = 0;         // the daily puzzle's day number

  bool Campaign() const { return kind == PlayKind::Campaign; }
  bool Daily() const { return kind == PlayKind::Daily; }
  // A code's level, from a friend or the editor: rated, kept in the code's own file.
  bool FromCode() const { return kind == PlayKind::SharedCode || kind == PlayKind::EditorTest; }
};

// One played move and the board it left, or one taken back.
struct SessionMove {
  engine::GridPos direction;  // the way the tile travelled when it was played
  MoveOutcome outcome;        // for an undo: the pieces and turns of the board it returns to
};

class PlaySession : public engine::Component {
 public:
  // A new attempt on `level` from `board`, with its own grant of extra moves.
  void Start(const Level* level, PlayMode mode, BoardModel board);
  // Plays a move; a refused one changes nothing and raises nothing.
  MoveOutcome Play(engine::GridPos direction);
  // Takes back the last move of this attempt; false when there is none or the level is solved.
  bool Undo();
  // The extra-move grant: the count goes back by kGrantMoves, once an attempt.
  bool GrantMoves();
  void End();

  bool Active() const { return state_.has_value(); }
  const Level* CurrentLevel() const { return level_; }
  const PlayMode& Mode() const { return mode_; }
  const BoardState* State() const { return state_ ? &*state_ : nullptr; }
  const BoardModel* Board() const { return state_ ? &state_->board : nullptr; }
  int32_t MovesUsed() const;
  int32_t MovesAllowed() const { return allowed_; }
  int32_t MovesLeft() const { return allowed_ - MovesUsed(); }
  bool Solved() const { return state_ && state_->solved; }
  bool OutOfMoves() const { return state_ && !state_->solved && MovesUsed() >= allowed_; }
  bool CanUndo() const { return !line_.empty() && !Solved(); }
  bool GrantsLeft() const { return grantsLeft_ > 0; }
  // The moves of the line that stands: undone moves are not in it.
  const std::vector<engine::GridPos>& Line() const { return line_; }
  // Changes with every start, move, undo and grant: a hint or a view can tell its board is gone.
  uint64_t Revision() const { return revision_; }

  engine::Event<> started;
  engine::Event<const SessionMove&> moved;
  engine::Event<const SessionMove&> undone;
  engine::Event<> solved;
  engine::Event<> outOfMoves;
  engine::Event<> granted;

  void OnCreate() override;

  static constexpr int32_t kGrantsPerLevel = 1;
  static constexpr int32_t kGrantMoves = 5;

 private:
  const Level* level_ = nullptr;
  PlayMode mode_;
  std::optional<BoardState> state_;
  // The state before each move of line_; kept longer than the line, so a move reuses the storage
  // an undone one left.
  std::vector<BoardState> history_;
  std::vector<engine::GridPos> line_;
  int32_t allowed_ = 0;
  int32_t credit_ = 0;  // moves given back by grants
  int32_t grantsLeft_ = kGrantsPerLevel;
  uint64_t revision_ = 0;
};

}  // namespace railslide
