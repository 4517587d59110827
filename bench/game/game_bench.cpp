// The game scene on the headless backend: frame time and heap allocations per frame while a level
// is played and while it closes, and the time of building the largest board.
#include <benchmark/benchmark.h>

#include <cstdlib>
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

#include "bench/support/allocation_counter.h"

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
  LevelController& Board() { return *LevelController::Instance(); }

  std::filesystem::path dir;
  engine::Engine engine;
  engine::HeadlessRunner run{engine, 1.0 / 30.0};
};

int32_t LargestLevel() {
  int32_t best = 0, bestArea = 0;
  for (int32_t i = 0; i < GameLevels().LevelsCount(); ++i) {
    const Level& l = GameLevels().GetLevel(i);
    if (l.size.x * l.size.y > bestArea) {
      bestArea = l.size.x * l.size.y;
      best = i;
    }
  }
  return best;
}

// Idle play: the board waits for a swipe.
void BM_PlayFrame(benchmark::State& state) {
  Game g;
  g.Start(LargestLevel());
  const long long before = bench::allocations.load();
  long long frames = 0;
  for (auto _ : state) {
    g.run.Step();
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(bench::allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

// Every frame of the closing: the solved board's sequence until the next level is built, minus
// that build (measured on its own below).
void BM_LevelCompleteFrames(benchmark::State& state) {
  Game g;
  long long frames = 0, allocated = 0, framesWithAllocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g.Start(LargestLevel());
    const SolveResult solved = Solve(*g.Board().Model());
    const Level* level = g.Board().currentLevel;
    for (engine::GridPos m : solved.moves) {
      g.run.PressKey(m == engine::GridPos::Right() ? engine::Key::Right
                     : m == engine::GridPos::Left() ? engine::Key::Left
                     : m == engine::GridPos::Up()   ? engine::Key::Up
                                                    : engine::Key::Down);
      g.run.Steps(8);
    }
    state.ResumeTiming();
    while (g.Board().currentLevel == level && frames < 1'000'000) {
      const long long a = bench::allocations.load();
      g.run.Step();
      if (g.Board().currentLevel == level) {
        allocated += bench::allocations.load() - a;
        framesWithAllocs += bench::allocations.load() != a ? 1 : 0;
      }
      ++frames;
    }
  }
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["frames with allocs"] = static_cast<double>(framesWithAllocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelCompleteFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadLargestBoard(benchmark::State& state) {
  Game g;
  g.Start(LargestLevel());
  Level* level = g.Board().currentLevel;
  for (auto _ : state) g.Board().Load(level);
  state.counters["slots"] = level->size.x * level->size.y;
}
BENCHMARK(BM_LoadLargestBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
