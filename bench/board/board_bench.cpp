// Route search on a 7 x 7 board and the solver on the shipped level that explores the most states.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "board/level_file.h"
#include "board/route_search.h"
#include "board/solver.h"

namespace railslide {
namespace {

using engine::GridPos;

BoardModel FromRows(const std::vector<std::string>& rows, GridPos start, GridPos finish) {
  const auto height = static_cast<int32_t>(rows.size());
  const auto width = static_cast<int32_t>(rows.front().size());
  BoardModel board({width, height}, start, finish);
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      board.SetCell({x, y}, *CellFromChar(rows[static_cast<size_t>(height - 1 - y)][static_cast<size_t>(x)]));
    }
  }
  return board;
}

// A snake through every column with gold on the way: the longest chain a 7 x 7 board holds.
void BM_RouteSearch7x7Snake(benchmark::State& state) {
  const BoardModel board = FromRows({"=======",
                                     "o_oooo=",
                                     "=G=====",
                                     "=oooooo",
                                     "=====G=",
                                     "oooooo=",
                                     "======="},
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
  const BoardModel board = FromRows({"=======",
                                     "=======",
                                     "=======",
                                     "===_===",
                                     "=======",
                                     "#######",
                                     "o=ooooo"},
                                    {1, 0}, {3, 6});
  RouteSearch search;
  for (auto _ : state) benchmark::DoNotOptimize(search.IsLevelComplete(board));
}

void BM_SolveHardestShippedLevel(benchmark::State& state) {
  const auto file = LoadLevelsFile(RAILSLIDE_LEVELS_FILE);
  if (!file.database) {
    state.SkipWithError(file.error.c_str());
    return;
  }
  // The level whose solve explores the most states.
  int hardest = 0;
  int64_t most = -1;
  const auto& levels = file.database->levels;
  for (size_t i = 0; i < levels.size(); ++i) {
    const SolveResult r = Solve(*BoardModel::FromLevel(levels[i]).board);
    if (r.statesExplored > most) {
      most = r.statesExplored;
      hardest = static_cast<int>(i);
    }
  }
  const BoardModel board = *BoardModel::FromLevel(levels[static_cast<size_t>(hardest)]).board;
  SolveResult result;
  for (auto _ : state) {
    result = Solve(board);
    benchmark::DoNotOptimize(result.optimum);
  }
  state.counters["level"] = hardest + 1;
  state.counters["optimum"] = result.optimum;
  state.counters["states"] = static_cast<double>(result.statesExplored);
}

BENCHMARK(BM_RouteSearch7x7Snake);
BENCHMARK(BM_RouteSearch7x7DenseFail);
BENCHMARK(BM_SolveHardestShippedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace railslide
