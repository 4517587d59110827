// Hints: one solve for the optimum; in the fixed order, the moves before the solver's own first
// move are tried too, so the answer does not hang on how the search breaks ties.
#include "board/hint.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace railslide {

using engine::GridPos;

namespace {

// What one solve from the board says: the solver's own first move, or why there is none.
Hint FromSolve(const SolveResult& solved) {
  Hint hint;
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
  return hint;
}

}  // namespace

Hint FindHint(const BoardModel& board, int32_t maxMoves, HintOrder order, SolveLimits limits) {
  limits.maxMoves = maxMoves;
  const SolveResult solved = Solve(board, limits);
  Hint hint = FromSolve(solved);
  if (hint.status != HintStatus::Move) return hint;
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
  explicit FrameHintSearch(std::chrono::microseconds perFrame) : perFrame_(perFrame) {}
  explicit FrameHintSearch(int64_t states) : states_(states) {}

  void Begin(const BoardModel& board, int32_t maxMoves) override {
    SolveLimits limits = SolveLimits::Hint();
    limits.maxMoves = maxMoves;
    search_.emplace(board, limits);
    asked_ = false;
  }
  // Slices of the search until the frame's share of time is spent; the open list and the
  // visited table wait for the next frame.
  std::optional<Hint> Poll() override {
    if (!search_) return std::nullopt;
    if (states_ > 0) {
      const int64_t share =
          asked_ ? states_ * kHintAskedFrameBudget.count() / kHintFrameBudget.count() : states_;
      if (!search_->Step(share)) return std::nullopt;
    } else if (perFrame_ == std::chrono::microseconds::max()) {
      search_->Step(std::numeric_limits<int64_t>::max());
    } else {
      const auto until = std::chrono::steady_clock::now() +
                         (asked_ ? std::max(perFrame_, kHintAskedFrameBudget) : perFrame_);
      while (!search_->Step(kHintSlice)) {
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
      }
    }
    Hint hint = FromSolve(search_->Result());
    search_.reset();
    return hint;
  }
  bool Busy() const override { return search_.has_value(); }
  void Cancel() override { search_.reset(); }
  void Asked() override { asked_ = search_.has_value(); }
  bool SearchesAhead() const override {
    return states_ > 0 || perFrame_ != std::chrono::microseconds::max();
  }

 private:
  std::chrono::microseconds perFrame_ = std::chrono::microseconds::max();
  int64_t states_ = 0;  // when set, the share of each Poll in arrangements rather than time
  std::optional<SolveSearch> search_;
  bool asked_ = false;  // the player waits on search_
};

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
// One worker for the controller's life. It runs a search in slices and looks at the cancel flag
// between them, so a newer board takes it over at once rather than after the older board's whole
// search; and handing it a board copies into storage it keeps, so a Begin allocates nothing on
// the frame loop once the first board of its size has been in.
class ThreadHintSearch final : public HintSearch {
 public:
  ThreadHintSearch() : worker_([this] { Run(); }) {}
  ~ThreadHintSearch() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      cancel_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }

  void Begin(const BoardModel& board, int32_t maxMoves) override {
    Cancel();
    {
      std::lock_guard lock(mutex_);
      if (job_) {
        *job_ = board;
      } else {
        job_.emplace(board);
      }
      maxMoves_ = maxMoves;
      queued_ = true;
    }
    busy_ = true;
    wake_.notify_all();
  }
  std::optional<Hint> Poll() override {
    std::optional<Hint> answer;
    {
      std::lock_guard lock(mutex_);
      answer.swap(answer_);
    }
    if (answer) busy_ = false;
    return answer;
  }
  bool Busy() const override { return busy_; }
  void Cancel() override {
    std::unique_lock lock(mutex_);
    queued_ = false;
    cancel_ = true;
    idle_.wait(lock, [this] { return !running_; });
    cancel_ = false;
    answer_.reset();
    busy_ = false;
  }
  bool SearchesAhead() const override { return true; }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return queued_ || quit_; });
      if (quit_) return;
      queued_ = false;
      running_ = true;
      const BoardModel board = *job_;
      SolveLimits limits = SolveLimits::Hint();
      limits.maxMoves = maxMoves_;
      lock.unlock();
      std::optional<Hint> hint;
      {
        SolveSearch search(board, limits);
        constexpr int64_t kSlice = 1024;  // a fraction of a millisecond
        bool done = false;
        while (!(done = search.Step(kSlice)) && !cancel_.load(std::memory_order_relaxed)) {
        }
        if (done) hint = FromSolve(search.Result());
      }
      lock.lock();
      if (hint && !cancel_) answer_ = std::move(hint);
      running_ = false;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // a board queued, or the end
  std::condition_variable idle_;  // the running search has ended
  std::optional<BoardModel> job_;
  int32_t maxMoves_ = -1;
  bool queued_ = false;
  bool running_ = false;
  bool quit_ = false;
  std::atomic<bool> cancel_ = false;
  std::optional<Hint> answer_;
  bool busy_ = false;   // frame loop only
  std::thread worker_;  // last: it starts once the rest is made
};
#endif

}  // namespace

std::unique_ptr<HintSearch> MakeFrameHintSearch(std::chrono::microseconds perFrame) {
  return std::make_unique<FrameHintSearch>(perFrame);
}

std::unique_ptr<HintSearch> MakeStateSlicedHintSearch(int64_t states) {
  return std::make_unique<FrameHintSearch>(std::max<int64_t>(states, 1));
}

std::unique_ptr<HintSearch> MakeHintSearch() {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  return std::make_unique<ThreadHintSearch>();
#else
  return MakeFrameHintSearch(kHintFrameBudget);
#endif
}

}  // namespace railslide
