// The play session's commands.
#include "board/scene/play_session.h"

#include <algorithm>
#include <utility>

#include "board/level.h"

namespace railslide {

void PlaySession::OnCreate() {
  // The board, the display, the hint and the flow listen: a raise then allocates nothing.
  for (auto* e : {&started, &solved, &outOfMoves, &granted}) e->Reserve(8);
  moved.Reserve(8);
  undone.Reserve(8);
}

void PlaySession::Start(const Level* level, PlayMode mode, BoardModel board) {
  level_ = level;
  mode_ = std::move(mode);
  state_.emplace(std::move(board));
  line_.clear();
  credit_ = 0;
  grantsLeft_ = kGrantsPerLevel;
  allowed_ = level ? level->maxMoves : 0;
  // Room for every move the limit and the grants allow, each state with room for the longest
  // route, so play and undo only copy into storage made here.
  const size_t longest = static_cast<size_t>(std::max(0, allowed_ + kGrantMoves * kGrantsPerLevel));
  line_.reserve(longest);
  const size_t slots = static_cast<size_t>(state_->board.SlotCount());
  history_.assign(longest, *state_);
  for (BoardState& s : history_) {
    s.search.playerMovePath.reserve(slots + 2);
    s.search.highlighted.reserve(slots);
  }
  state_->search.playerMovePath.reserve(slots + 2);
  state_->search.highlighted.reserve(slots);
  ++revision_;
  started.Raise();
  // A level dealt solved is rated as it loads, on its own (zero) moves.
  if (state_->solved) solved.Raise();
}

void PlaySession::End() {
  state_.reset();
  level_ = nullptr;
  line_.clear();
  ++revision_;
}

int32_t PlaySession::MovesUsed() const {
  return std::max(0, static_cast<int32_t>(line_.size()) - credit_);
}

MoveOutcome PlaySession::Play(engine::GridPos direction) {
  if (!state_) return {};
  const size_t depth = line_.size();
  // The state before the move goes into the slot the last undo freed, in its storage.
  if (history_.size() <= depth) history_.resize(depth + 1, *state_);
  history_[depth] = *state_;
  MoveOutcome outcome = PlayMove(*state_, direction, MovesUsed() < allowed_);
  if (!outcome.Moved()) return outcome;
  line_.push_back(direction);
  ++revision_;
  moved.Raise(SessionMove{direction, outcome});
  if (state_->solved) {
    solved.Raise();
  } else if (MovesUsed() >= allowed_) {
    outOfMoves.Raise();
  }
  return outcome;
}

bool PlaySession::Undo() {
  if (!CanUndo()) return false;
  const engine::GridPos direction = line_.back();
  line_.pop_back();
  // The history entry is copied, not moved, so its storage serves the next move.
  *state_ = history_[line_.size()];
  SessionMove back{direction, {}};
  back.outcome.refusal = MoveRefusal::None;
  // The tile goes back the way it came: it stands where the empty slot was before the move.
  if (const auto empty = state_->board.EmptyCellPosition()) {
    back.outcome.emptyAfter = *empty;
    back.outcome.emptyBefore = *empty - direction;
  }
  ++revision_;
  undone.Raise(back);
  return true;
}

bool PlaySession::GrantMoves() {
  if (!state_ || grantsLeft_ < 1) return false;
  --grantsLeft_;
  credit_ += kGrantMoves;
  ++revision_;
  granted.Raise();
  return true;
}

}  // namespace railslide
