// The shared start of every test that runs the real scenes: its own data folder, the game's
// content, the scenes registered, a seeded generator and a headless runner. Each test's engine
// brings fresh services (time, preferences, settings, sounds, pools, ads), so nothing is reset.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <unistd.h>
#include <string>

#include "board/route_search.h"
#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "content/content.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/framework/settings.h"
#include "flow/scene_progress.h"

namespace railslide::testing {

// A move allowed on `board` that does not solve it, if there is one.
inline std::optional<engine::GridPos> FindHarmlessMove(const BoardModel& board) {
  for (engine::GridPos d : {engine::GridPos::Right(), engine::GridPos::Left(),
                            engine::GridPos::Up(), engine::GridPos::Down()}) {
    BoardModel copy = board;
    if (!Move(copy, d)) continue;
    RouteSearch search;
    if (!search.IsLevelComplete(copy)) return d;
  }
  return std::nullopt;
}

class GameFixture : public ::testing::Test {
 protected:
  explicit GameFixture(uint64_t seed = 7, double dt = 1.0 / 30.0) : seed_(seed), run(engine, dt) {}

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("railslide-" + std::to_string(::getpid()) + "-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    engine::DataFolder::SetOverride(dir.string());
    engine::Random::Seed(seed_);
    // The music is synthesised only by the tests that listen for it.
    const ContentResult content = LoadGameContent({.synthesiseMusic = false});
    ASSERT_TRUE(content.ok) << content.error;
    engine.Input().SetScreenSize(540, 960);
    RegisterGameScenes(engine);
  }

  void TearDown() override {
    engine.Shutdown();
    engine::DataFolder::Reset();
    std::filesystem::remove_all(dir);
  }

  // Opens the game scene at a level (0-based) and runs its first frame.
  void StartGame(int32_t level = 0) {
    engine::Settings::SetInt(engine::SettingKey::CurrentLevel, level);
    ASSERT_TRUE(engine.LoadSceneNow("Main"));
    run.Step();
  }

  PlaySession& Session() { return *FindInScene<PlaySession>(); }
  LevelController& BoardView() { return *FindInScene<LevelController>(); }
  // A move allowed now that does not solve the board.
  engine::GridPos HarmlessMove() {
    const std::optional<engine::GridPos> move = FindHarmlessMove(*Session().Board());
    if (!move) ADD_FAILURE() << "no harmless move";
    return move.value_or(engine::GridPos::Right());
  }
  // Plays moves as the keys would, one tile shaken back and forth, until `left` moves are left.
  void UseMovesUntil(int32_t left) {
    const engine::GridPos first = HarmlessMove();
    for (int32_t i = 0; Session().MovesLeft() > left && i < 1000; ++i) {
      BoardView().RequestMove(i % 2 == 0 ? first : engine::GridPos{-first.x, -first.y});
      run.RunUntil([&] { return BoardView().AtRest(); }, 90);
    }
  }

  std::filesystem::path dir;
  uint64_t seed_;
  engine::Engine engine;
  engine::HeadlessRunner run;
};

}  // namespace railslide::testing
