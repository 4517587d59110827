// Hints: one solve for the optimum; in the fixed order, the moves before the solver's own first
// move are tried too, so the answer does not hang on how the search breaks ties.
#include "board/hint.h"

#include <array>
#include <mutex>
#include <thread>

namespace railslide {

using engine::GridPos;

Hint FindHint(const BoardModel& board, int32_t maxMoves, HintOrder order, SolveLimits limits) {
  Hint hint;
  limits.maxMoves = maxMoves;
  const SolveResult solved = Solve(board, limits);
  hint.states = solved.statesExplored;
  switch (solved.status) {
    case SolveStatus::Solved:
      break;
    case SolveStatus::Unsolvable:
      hint.status = HintStatus::NoSolution;
      hint.note = solved.message;
      return hint;
    case SolveStatus::Unknown:
      hint.status = HintStatus::TooHard;
      hint.note = solved.message;
      return hint;
    case SolveStatus::Unsupported:
      hint.status = HintStatus::Unsupported;
      hint.note = solved.message;
      return hint;
  }
  hint.optimum = solved.optimum;
  if (solved.optimum == 0 || solved.moves.empty()) {
    hint.status = HintStatus::Solved;
    hint.note = "the board is already solved";
    return hint;
  }
  hint.status = HintStatus::Move;
  hint.move = solved.moves.front();
  hint.line = solved.moves;
  if (order == HintOrder::Fast) return hint;
  constexpr std::array<GridPos, 4> kOrder = {GridPos::Right(), GridPos::Left(), GridPos::Up(),
                                             GridPos::Down()};
  for (const GridPos d : kOrder) {
    if (d == solved.moves.front()) break;  // known optimal: nothing later in the order matters
    BoardModel next = board;
    if (!Move(next, d)) continue;
    SolveLimits rest = limits;
    rest.maxMoves = solved.optimum - 1;
    const SolveResult after = Solve(next, rest);
    hint.states += after.statesExplored;
    if (after.status == SolveStatus::Solved && after.optimum == solved.optimum - 1) {
      hint.move = d;
      break;
    }
  }
  return hint;
}

namespace {

class FrameHintSearch final : public HintSearch {
 public:
  void Begin(const BoardModel& board, int32_t maxMoves) override {
    board_ = board;
    maxMoves_ = maxMoves;
  }
  // The hint budget keeps one search within a frame's worth of time on the slowest board shipped.
  std::optional<Hint> Poll() override {
    if (!board_) return std::nullopt;
    Hint hint = FindHint(*board_, maxMoves_);
    board_.reset();
    return hint;
  }
  bool Busy() const override { return board_.has_value(); }

 private:
  std::optional<BoardModel> board_;
  int32_t maxMoves_ = -1;
};

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
class ThreadHintSearch final : public HintSearch {
 public:
  ~ThreadHintSearch() override { Join(); }

  void Begin(const BoardModel& board, int32_t maxMoves) override {
    Join();
    {
      std::lock_guard lock(mutex_);
      answer_.reset();
    }
    busy_ = true;
    worker_ = std::thread([this, board, maxMoves] {
      Hint hint = FindHint(board, maxMoves);
      std::lock_guard lock(mutex_);
      answer_ = std::move(hint);
    });
  }
  std::optional<Hint> Poll() override {
    std::optional<Hint> answer;
    {
      std::lock_guard lock(mutex_);
      answer.swap(answer_);
    }
    if (answer) {
      Join();
      busy_ = false;
    }
    return answer;
  }
  bool Busy() const override { return busy_; }

 private:
  void Join() {
    if (worker_.joinable()) worker_.join();
  }

  std::thread worker_;
  std::mutex mutex_;
  std::optional<Hint> answer_;
  bool busy_ = false;
};
#endif

}  // namespace

std::unique_ptr<HintSearch> MakeFrameHintSearch() {
  return std::make_unique<FrameHintSearch>();
}

std::unique_ptr<HintSearch> MakeHintSearch() {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  return std::make_unique<ThreadHintSearch>();
#else
  return MakeFrameHintSearch();
#endif
}

}  // namespace railslide
