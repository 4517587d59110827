// The game scene on the headless backend: frame time and heap allocations per frame while a level
// is played and while it closes, and the time of building the largest board.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "content/content.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/framework/settings.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "progress/level_data.h"
#include "progress/save_script.h"

#include "bench/support/allocation_counter.h"
#include "bench/support/largest_level.h"

namespace {

using namespace railslide;

struct Game {
  Game() {
    dir = std::filesystem::temp_directory_path() / "railslide-game-bench";
    std::filesystem::remove_all(dir);
    engine::DataFolder::SetOverride(dir.string());
    engine::Preferences::Reload();
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    engine::Random::Seed(3);
    if (!LoadGameContent({.synthesiseMusic = false}).ok) std::abort();
    engine.Input().SetScreenSize(540, 960);
    RegisterGameScenes(engine);
  }
  ~Game() {
    engine.Shutdown();
    std::filesystem::remove_all(dir);
  }
  void Start(int32_t level) {
    engine::Settings::SetInt(engine::SettingKey::CurrentLevel, level);
    engine.LoadSceneNow("Main");
    run.Steps(45);  // lead-in, fade-in and warm-up
  }
  LevelController& Board() { return *FindInScene<LevelController>(); }

  std::filesystem::path dir;
  engine::Engine engine;
  engine::HeadlessRunner run{engine, 1.0 / 30.0};
};

using bench::LargestLevel;

// Idle play: the board waits for a swipe.
void BM_PlayFrame(benchmark::State& state) {
  Game g;
  g.Start(LargestLevel());
  const long long before = bench::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    g.run.Step();
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

// The frame loop's own CPU time, which other work on a shared machine does not inflate.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

engine::Key KeyFor(engine::GridPos m) {
  return m == engine::GridPos::Right()  ? engine::Key::Right
         : m == engine::GridPos::Left() ? engine::Key::Left
         : m == engine::GridPos::Up()   ? engine::Key::Up
                                        : engine::Key::Down;
}

// A whole solved level, from the first move to the frame before the next level is built: every
// slide, gold pickup and tunnel of the solver's moves, then the closing sequence. Allocations are
// counted once the board is warm (after one solved run of the same level). With `firstSolve`,
// each counted run starts with the level's stars forgotten, so the closing also opens the stars
// window and flies the earned coins, as a player's first solve does.
void SolvedLevelFrames(benchmark::State& state, bool firstSolve) {
  Game g;
  long long frames = 0, allocated = 0, framesWithAllocs = 0;
  double stepSeconds = 0;
  const auto play = [&g, &stepSeconds, firstSolve](bool count, long long& framesOut,
                                                   long long& allocatedOut,
                                                   long long& withAllocsOut) {
    g.Start(LargestLevel());
    if (firstSolve) SceneRecord()->SetStars(LargestLevel(), 0);
    const SolveResult solved = Solve(*g.Board().Model());
    const Level* level = g.Board().currentLevel;
    // The last level is followed by itself: a new board also shows as its moves starting again.
    const auto SameBoard = [&g, level] {
      return g.Board().currentLevel == level && FindInScene<MovesCounter>()->MovesCount() > 0;
    };
    const auto step = [&] {
      const long long a = bench::Allocations();
      const double start = ThreadCpuSeconds();
      g.run.Step();
      const double took = ThreadCpuSeconds() - start;
      if (count && SameBoard()) {
        stepSeconds += took;
        allocatedOut += bench::Allocations() - a;
        withAllocsOut += bench::Allocations() != a ? 1 : 0;
        ++framesOut;
      }
    };
    for (engine::GridPos m : solved.moves) {
      g.run.PressKey(KeyFor(m));
      for (int i = 0; i < 8; ++i) step();
    }
    for (int i = 0; i < 1'000'000 && SameBoard(); ++i) step();
  };
  long long ignored = 0;
  play(false, ignored, ignored, ignored);
  for (auto _ : state) play(true, frames, allocated, framesWithAllocs);
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["frames with allocs"] =
      static_cast<double>(framesWithAllocs) / static_cast<double>(state.iterations());
  state.counters["cpu us/frame"] = stepSeconds * 1e6 / static_cast<double>(frames);
}

void BM_SolvedLevelFrames(benchmark::State& state) {
  SolvedLevelFrames(state, false);
}
BENCHMARK(BM_SolvedLevelFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FirstSolveFrames(benchmark::State& state) {
  SolvedLevelFrames(state, true);
}
BENCHMARK(BM_FirstSolveFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadLargestBoard(benchmark::State& state) {
  Game g;
  g.Start(LargestLevel());
  Level* level = g.Board().currentLevel;
  for (auto _ : state) g.Board().Load(level, PlayMode{});
  state.counters["slots"] = level->size.x * level->size.y;
}
BENCHMARK(BM_LoadLargestBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
