// The route search on 7 x 7 boards, the solver on the hardest shipped levels and for a hint,
// and the generator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/generator.h"
#include "board/hint.h"
#include "board/level_file.h"
#include "board/route_search.h"
#include "board/solver.h"
#include "engine/core/random.h"

namespace railslide {
namespace {

using engine::GridPos;

BoardModel FromRows(const std::vector<std::string>& rows, GridPos start, GridPos finish) {
  const auto height = static_cast<int32_t>(rows.size());
  const auto width = static_cast<int32_t>(rows.front().size());
  BoardModel board({width, height}, start, finish);
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      board.SetCell(
          {x, y}, *CellFromChar(rows[static_cast<size_t>(height - 1 - y)][static_cast<size_t>(x)]));
    }
  }
  return board;
}

// A snake through every column with gold on the way: the longest chain a 7 x 7 board holds.
// The shipped level file read and checked, as the menu does before its first frame.
void BM_ReadShippedLevels(benchmark::State& state) {
  for (auto _ : state) {
    const auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
    if (!file.database) {
      state.SkipWithError(file.error.c_str());
      return;
    }
    benchmark::DoNotOptimize(file.database->levels.data());
  }
}

void BM_RouteSearch7x7Snake(benchmark::State& state) {
  const BoardModel board =
      FromRows({"=======", "o_oooo=", "=G=====", "=oooooo", "=====G=", "oooooo=", "======="},
               {0, 0}, {0, 6});
  RouteSearch search;
  bool solved = false;
  for (auto _ : state) {
    solved = search.IsLevelComplete(board);
    benchmark::DoNotOptimize(solved);
  }
  state.counters["route"] = static_cast<double>(search.playerMovePath.size());
  if (!solved) state.SkipWithError("the snake should test complete");
}

// Every slot a rail tile but a cut-off start: the search enters every slot and fails.
void BM_RouteSearch7x7DenseFail(benchmark::State& state) {
  const BoardModel board =
      FromRows({"=======", "=======", "=======", "===_===", "=======", "#######", "o=ooooo"},
               {1, 0}, {3, 6});
  RouteSearch search;
  for (auto _ : state) benchmark::DoNotOptimize(search.IsLevelComplete(board));
}

struct Shipped {
  std::vector<BoardModel> boards;
  std::vector<int32_t> maxMoves;
  std::vector<SolveResult> solved;
  std::string error;
};

// Every shipped level solved once, so the benchmarks can pick theirs by what the solver met.
const Shipped& ShippedLevels() {
  static const Shipped shipped = [] {
    Shipped s;
    const auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
    if (!file.database) {
      s.error = file.error;
      return s;
    }
    for (const Level& level : file.database->levels) {
      s.boards.push_back(*BoardModel::FromLevel(level).board);
      s.maxMoves.push_back(level.maxMoves);
      s.solved.push_back(Solve(s.boards.back()));
    }
    return s;
  }();
  return shipped;
}

// The level with the most states among those that pass `pick`; -1 when none does.
template <typename Pick>
int HardestWhere(Pick pick) {
  const Shipped& s = ShippedLevels();
  int hardest = -1;
  for (size_t i = 0; i < s.boards.size(); ++i) {
    if (!pick(s.boards[i], s.solved[i])) continue;
    if (hardest < 0 ||
        s.solved[i].statesExplored > s.solved[static_cast<size_t>(hardest)].statesExplored) {
      hardest = static_cast<int>(i);
    }
  }
  return hardest;
}

void SolveLevel(benchmark::State& state, int index, SolveLimits limits = {}) {
  if (index < 0) {
    state.SkipWithError(ShippedLevels().error.empty() ? "no such shipped level"
                                                      : ShippedLevels().error.c_str());
    return;
  }
  const BoardModel& board = ShippedLevels().boards[static_cast<size_t>(index)];
  SolveResult result;
  int64_t states = 0;
  for (auto _ : state) {
    result = Solve(board, limits);
    states += result.statesExplored;
    benchmark::DoNotOptimize(result.optimum);
  }
  state.counters["level"] = index + 1;
  state.counters["optimum"] = result.optimum;
  state.counters["states"] = static_cast<double>(result.statesExplored);
  state.counters["states/s"] =
      benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
  state.counters["MB"] = static_cast<double>(result.bytes) / (1024.0 * 1024.0);
  if (result.status != SolveStatus::Solved) state.SkipWithError(result.message.c_str());
}

void BM_SolveHardestShippedLevel(benchmark::State& state) {
  SolveLevel(state, HardestWhere([](const BoardModel&, const SolveResult& r) {
               return r.status == SolveStatus::Solved;
             }));
}

void BM_Solve7x7AboveThirtyMoves(benchmark::State& state) {
  SolveLevel(
      state, HardestWhere([](const BoardModel& b, const SolveResult& r) {
        return b.Size() == GridPos{7, 7} && r.status == SolveStatus::Solved && r.optimum > 30;
      }));
}

// A hint from a board a player has reached: the hardest 7 x 7 level after a few moves off the
// optimal line, under the hint budget.
void BM_HintOnAPlayedBoard(benchmark::State& state) {
  const int index = HardestWhere([](const BoardModel& b, const SolveResult& r) {
    return b.Size() == GridPos{7, 7} && r.status == SolveStatus::Solved && r.optimum > 30;
  });
  if (index < 0) {
    state.SkipWithError("no 7 x 7 level above 30 moves");
    return;
  }
  BoardModel board = ShippedLevels().boards[static_cast<size_t>(index)];
  int played = 0;
  for (const GridPos d :
       {GridPos{1, 0}, GridPos{0, 1}, GridPos{-1, 0}, GridPos{0, -1}, GridPos{0, 1}}) {
    if (Move(board, d)) ++played;
  }
  SolveResult result;
  for (auto _ : state) {
    result = Solve(board, SolveLimits::Hint());
    benchmark::DoNotOptimize(result.optimum);
  }
  state.counters["level"] = index + 1;
  state.counters["played"] = played;
  state.counters["optimum"] = result.optimum;
  state.counters["states"] = static_cast<double>(result.statesExplored);
  state.counters["MB"] = static_cast<double>(result.bytes) / (1024.0 * 1024.0);
  state.counters["solved"] = result.status == SolveStatus::Solved ? 1 : 0;
}

// The player's hint on the hardest shipped level: from its start (the longest search a hint on it
// makes while it is followed), and with a thread worker as the game runs it, polled as frames are.
void BM_HintHardestShippedLevel(benchmark::State& state) {
  const int index = HardestWhere(
      [](const BoardModel&, const SolveResult& r) { return r.status == SolveStatus::Solved; });
  if (index < 0) {
    state.SkipWithError("no solved shipped level");
    return;
  }
  const BoardModel& board = ShippedLevels().boards[static_cast<size_t>(index)];
  const bool threaded = state.range(0) == 1;
  std::unique_ptr<HintSearch> search = MakeHintSearch();
  Hint hint;
  for (auto _ : state) {
    if (threaded) {
      search->Begin(board, -1);
      std::optional<Hint> answer;
      while (!(answer = search->Poll())) std::this_thread::yield();
      hint = *answer;
    } else {
      hint = FindHint(board, -1);
    }
    benchmark::DoNotOptimize(hint.optimum);
  }
  state.counters["level"] = index + 1;
  state.counters["optimum"] = hint.optimum;
  state.counters["states"] = static_cast<double>(hint.states);
  SolveLimits limits = SolveLimits::Hint();
  state.counters["MB"] = static_cast<double>(Solve(board, limits).bytes) / (1024.0 * 1024.0);
  if (hint.status != HintStatus::Move) state.SkipWithError(hint.note.c_str());
}

// The slowest hint a player can meet on the four levels with the most states: at every board
// on the way, both following the hints from the start and after a few wandering moves (a fixed
// walk, so runs compare), each asked with the moves left. Counters give that worst board.
void BM_HintWorstOnTheWay(benchmark::State& state) {
  const Shipped& s = ShippedLevels();
  std::vector<size_t> order;
  for (size_t i = 0; i < s.boards.size(); ++i) {
    if (s.solved[i].status == SolveStatus::Solved) order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return s.solved[a].statesExplored > s.solved[b].statesExplored;
  });
  order.resize(std::min<size_t>(order.size(), 4));
  if (order.empty()) {
    state.SkipWithError("no solved shipped level");
    return;
  }
  struct Ask {
    BoardModel board;
    int32_t movesLeft;
    int level;
    int played;
  };
  std::vector<Ask> asks;
  // Round the empty slot, so no move undoes the one before.
  constexpr GridPos kWander[] = {GridPos{1, 0}, GridPos{0, 1}, GridPos{-1, 0}, GridPos{0, -1}};
  for (const size_t i : order) {
    for (const int wander : {0, 5}) {
      BoardModel board = s.boards[i];
      int played = 0;
      for (int k = 0; played < wander && k < 4 * wander; ++k) {
        if (Move(board, kWander[k % 4])) ++played;
      }
      for (;;) {
        asks.push_back({board, s.maxMoves[i] - played, static_cast<int>(i) + 1, played});
        const Hint hint = FindHint(board, s.maxMoves[i] - played);
        if (hint.status != HintStatus::Move || !Move(board, *hint.move)) break;
        ++played;
      }
    }
  }
  double worstMs = 0;
  const Ask* worst = &asks.front();
  Hint worstHint;
  for (auto _ : state) {
    for (const Ask& ask : asks) {
      const auto begin = std::chrono::steady_clock::now();
      const Hint hint = FindHint(ask.board, ask.movesLeft);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
              .count();
      if (ms > worstMs) {
        worstMs = ms;
        worst = &ask;
        worstHint = hint;
      }
    }
  }
  state.counters["boards"] = static_cast<double>(asks.size());
  state.counters["worst_ms"] = worstMs;
  state.counters["worst_level"] = worst->level;
  state.counters["worst_played"] = worst->played;
  state.counters["worst_states"] = static_cast<double>(worstHint.states);
  state.counters["worst_states/s"] = static_cast<double>(worstHint.states) / (worstMs / 1000.0);
  if (worstHint.status != HintStatus::Move) state.SkipWithError(worstHint.note.c_str());
}

// What the player waits for on the hardest levels: the time from pressing H to the hint, when
// the search for the board began at the swipe (as the game starts it on the worker) and the
// press comes `pause` ms later; a press waits for the tile to land, so a slide's time is the
// least. Boards are reached from each level's start by a few moves
// of two fixed walks round the empty slot; each is searched, even one a known line would answer.
// The answer counts as shown at the first poll that has it; a frame to draw it comes on top.
void BM_HintAtThePress(benchmark::State& state) {
  const Shipped& s = ShippedLevels();
  const auto pause = std::chrono::milliseconds(state.range(0));
  struct Ask {
    BoardModel board;
    int32_t movesLeft;
    size_t level;
    int played;
    size_t walk;
  };
  std::vector<Ask> asks;
  constexpr GridPos kWalks[2][4] = {{GridPos{1, 0}, GridPos{0, 1}, GridPos{-1, 0}, GridPos{0, -1}},
                                    {GridPos{-1, 0}, GridPos{0, -1}, GridPos{1, 0}, GridPos{0, 1}}};
  for (const size_t level : {112u, 113u, 115u, 119u}) {
    if (level > s.boards.size()) {
      state.SkipWithError("fewer shipped levels than the hardest named");
      return;
    }
    for (size_t walk = 0; walk < 2; ++walk) {
      BoardModel board = s.boards[level - 1];
      int played = 0;
      for (int k = 0; played < 4 && k < 16; ++k) {
        if (!Move(board, kWalks[walk][k % 4])) continue;
        ++played;
        asks.push_back({board, s.maxMoves[level - 1] - played, level, played, walk});
      }
    }
  }
  std::unique_ptr<HintSearch> search = MakeHintSearch();
  std::vector<double> waits;
  double worstWait = -1;
  const Ask* worst = &asks.front();
  int64_t readyAtPress = 0;
  for (auto _ : state) {
    for (const Ask& ask : asks) {
      search->Begin(ask.board, ask.movesLeft);
      std::this_thread::sleep_for(pause);
      const auto press = std::chrono::steady_clock::now();
      std::optional<Hint> answer = search->Poll();
      if (answer) ++readyAtPress;
      while (!answer) {
        std::this_thread::yield();
        answer = search->Poll();
      }
      waits.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - press)
              .count());
      if (waits.back() > worstWait) {
        worstWait = waits.back();
        worst = &ask;
      }
      if (answer->status != HintStatus::Move) {
        state.SkipWithError(answer->note.c_str());
        return;
      }
    }
  }
  std::sort(waits.begin(), waits.end());
  state.counters["boards"] = static_cast<double>(asks.size());
  state.counters["pause_ms"] = static_cast<double>(pause.count());
  state.counters["wait_median_ms"] = waits[waits.size() / 2];
  state.counters["wait_worst_ms"] = waits.back();
  state.counters["worst_level"] = static_cast<double>(worst->level);
  state.counters["worst_walk"] = static_cast<double>(worst->walk);
  state.counters["worst_played"] = worst->played;
  state.counters["ready_at_press"] =
      static_cast<double>(readyAtPress) / static_cast<double>(waits.size());
}

// Hints from boards far into a careless player's play on a chapter of twenty levels from the
// second argument (the 7 x 7 chapter from 101, the 8 x 8 one from 121 once it ships), each asked
// with the moves left, as the game asks: a random walk of a quarter to all of the level's move
// limit, which may leave no room (the hint must prove that too). The walks are seeded, so runs
// compare.
void BM_HintFarWalked(benchmark::State& state) {
  const Shipped& s = ShippedLevels();
  const auto first = static_cast<size_t>(state.range(1)) - 1;
  if (s.boards.size() < first + 20) {
    state.SkipWithError("fewer shipped levels than the chapter asked for");
    return;
  }
  struct Ask {
    BoardModel board;
    int32_t movesLeft;
    size_t level;
    int32_t played;
  };
  std::vector<Ask> asks;
  engine::Pcg32 random(29);
  for (int n = 0; n < state.range(0); ++n) {
    const size_t level = first + static_cast<size_t>(n) % 20;
    BoardModel board = s.boards[level];
    const int32_t limit = s.maxMoves[level];
    const int32_t played = PlayerWalk(board, random.Range(limit / 4, limit), random);
    asks.push_back({board, limit - played, level + 1, played});
  }
  std::vector<double> ms;
  double worstMs = -1;
  double worstMb = 0;
  int64_t worstStates = 0;
  const Ask* worst = &asks.front();
  int64_t tooHard = 0;
  for (auto _ : state) {
    for (const Ask& ask : asks) {
      const auto begin = std::chrono::steady_clock::now();
      const Hint hint = FindHint(ask.board, ask.movesLeft);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
              .count());
      if (ms.back() > worstMs) {
        worstMs = ms.back();
        worst = &ask;
      }
      if (hint.status == HintStatus::TooHard) ++tooHard;
      worstStates = std::max(worstStates, hint.states);
    }
  }
  for (const Ask& ask : asks) {
    SolveLimits limits = SolveLimits::Hint();
    limits.maxMoves = ask.movesLeft;
    worstMb = std::max(worstMb, static_cast<double>(Solve(ask.board, limits).bytes) / 1048576.0);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["boards"] = static_cast<double>(asks.size());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
  state.counters["worst_level"] = static_cast<double>(worst->level);
  state.counters["worst_played"] = worst->played;
  state.counters["worst_states"] = static_cast<double>(worstStates);
  state.counters["worst_MB"] = worstMb;
  state.counters["too_hard"] = static_cast<double>(tooHard);
  // The figures still print beside it: how far past the goal the worst boards are matters.
  if (tooHard > 0) state.SetLabel("FAILED: hints ran out of their budget (too_hard)");
}

// One level as the last chapter asks for them, a new seed each time.
void BM_GenerateLevel7x7(benchmark::State& state) {
  GenerateRequest request;
  request.size = {7, 7};
  request.tunnel = true;
  request.gold = 3;
  request.minOptimum = 26;
  request.maxOptimum = 35;
  request.limits.maxStates = 250'000;
  request.tracks = {"level-a"};
  uint64_t seed = 1;
  int64_t boards = 0;
  for (auto _ : state) {
    request.seed = seed++;
    const GenerateResult result = Generate(request);
    boards += result.attempts;
    if (!result.error.empty()) state.SkipWithError(result.error.c_str());
  }
  state.counters["boards/level"] =
      static_cast<double>(boards) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_ReadShippedLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteSearch7x7Snake);
BENCHMARK(BM_RouteSearch7x7DenseFail);
BENCHMARK(BM_SolveHardestShippedLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Solve7x7AboveThirtyMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HintOnAPlayedBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HintHardestShippedLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HintWorstOnTheWay)->Unit(benchmark::kMillisecond)->Iterations(3);
// The earliest presses, as the tile lands: a slide with reduced motion (0.08 s) and without
// (0.16 s); then a glance at the board of 0.3 s.
BENCHMARK(BM_HintAtThePress)
    ->Arg(80)
    ->Arg(160)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_HintFarWalked)
    ->Args({200, 101})
    ->Args({200, 121})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_GenerateLevel7x7)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
}  // namespace railslide
