// The level-complete sequence's timeline, the tunnel drive, reloading, dropped swipes and a board
// solved as it loads, on the real game scene.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "board/route_search.h"
#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "content/content.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/framework/animator.h"
#include "engine/framework/object_pool.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/render/material.h"
#include "engine/ui/alpha_group.h"
#include "engine/ui/rect_transform.h"
#include "flow/game_controller.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "presentation/cell_behaviour.h"
#include "presentation/colors_controller.h"
#include "rider/player_controller.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using engine::GridPos;
using engine::Key;

// Plays shipped levels through the real scene with key presses and taps, one fixed frame at a
// time, and reads the result from the live controllers. A test starts a level, asks the solver for
// the moves of the board as it then stands, and plays them until the moves counter shows its
// result. From there it watches the closing sequence, or breaks into it with a reload or the menu.
// The level must be started first, because the helpers reach the board through singletons of the
// loaded scene.
constexpr double kDt = 1.0 / 30.0;

class LevelSequenceTest : public testing::GameFixture {
 protected:
  LevelSequenceTest() : GameFixture(11, kDt) {}
  void Start(int32_t level) { StartGame(level); }
  LevelController& Board() { return *FindInScene<LevelController>(); }
  static Key KeyFor(GridPos d) {
    return d == GridPos::Right()  ? Key::Right
           : d == GridPos::Left() ? Key::Left
           : d == GridPos::Up()   ? Key::Up
                                  : Key::Down;
  }
  void Play(GridPos d) {
    run.PressKey(KeyFor(d));
    run.Steps(2);
    run.RunUntil([&] { return Board().AtRest() || FindInScene<MovesCounter>()->ShowUI(); }, 60);
    run.Step();
  }
  std::vector<GridPos> Solution() {
    const SolveResult solved = Solve(*Board().Model());
    EXPECT_EQ(solved.status, SolveStatus::Solved) << solved.message;
    return solved.moves;
  }
  bool AnyCellFired(int32_t trigger) {
    for (const auto& column : Board().playgroud) {
      for (CellBehaviour* cell : column) {
        auto* a = cell->node().GetComponent<engine::Animator>();
        if (a && !a->TriggerHistory().empty() && a->TriggerHistory().back() == trigger) return true;
      }
    }
    return false;
  }
  static size_t Active(const char* pool) { return engine::ObjectPool::Find(pool)->ActiveCount(); }
  void Tap(engine::Node* n) {
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->ActiveInHierarchy()) << n->name;
    run.Tap(n->GetComponent<engine::RectTransform>()->GetScreenRect().Center());
    run.Steps(2);
  }
};

TEST_F(LevelSequenceTest, ClosingRunsOnItsTimelineAndTheNextLevelFollows) {
  Start(0);
  std::vector<GridPos> moves = Solution();
  const GridPos last = moves.back();
  moves.pop_back();
  for (GridPos m : moves) Play(m);
  run.PressKey(KeyFor(last));
  // From the landing of the solving slide.
  ASSERT_TRUE(run.RunUntil(
      [&] { return FindInScene<MovesCounter>()->ShowUI() && !Board().Sliding(); }, 60));
  const double solvedAt = engine::Time::time();
  const int32_t final = engine::Animator::StringToHash("Final");
  const engine::Material& invisible = *ColorsController::instance->invisibleCellMaterial;
  EXPECT_EQ(invisible.color.a, 0.0f);  // the appearing fade has long ended

  double finalAt = -1, fadeAt = -1, fadeEndAt = -1, windowAt = -1, nextAt = -1;
  const Level* first = Board().currentLevel;
  for (int i = 0; i < 40 * 30 && nextAt < 0; ++i) {
    run.Step();
    const double t = engine::Time::time() - solvedAt;
    if (finalAt < 0 && AnyCellFired(final)) finalAt = t;
    if (fadeAt < 0 && invisible.color.a > 0) fadeAt = t;
    if (fadeEndAt < 0 && invisible.color.a >= 1) fadeEndAt = t;
    if (windowAt < 0 && FindInScene<MovesCounter>()->window->ActiveSelf()) windowAt = t;
    if (Board().currentLevel != first) nextAt = t;
  }
  const double frame = kDt + 1e-6;
  EXPECT_NEAR(finalAt, 0.1, frame);
  EXPECT_NEAR(fadeAt, 0.4, 2 * frame);
  EXPECT_NEAR(fadeEndAt, 0.7, 2 * frame);
  ASSERT_GT(windowAt, 0.6);  // after the drive, which starts at 0.6 s
  EXPECT_NEAR(nextAt - windowAt, 2.0, 2 * frame);
  EXPECT_EQ(Board().currentLevel, &GameLevels().GetLevel(1));
}

TEST_F(LevelSequenceTest, TunnelLevelDrivesThroughTheTunnel) {
  int32_t tunnel = -1;
  for (int32_t i = 0; i < GameLevels().LevelsCount() && tunnel < 0; ++i) {
    for (const auto& column : GameLevels().GetLevel(i).extraProps) {
      for (int32_t v : column.ints)
        tunnel = (v == static_cast<int32_t>(ExtraProperty::Mine) && tunnel < 0) ? i : tunnel;
    }
  }
  ASSERT_GE(tunnel, 0) << "no tunnel level shipped";
  Start(tunnel);
  ASSERT_TRUE(Board().HasMines());
  for (GridPos m : Solution()) Play(m);
  ASSERT_TRUE(FindInScene<MovesCounter>()->ShowUI());
  auto* riderAnim = PlayerController::instance->node().GetComponent<engine::Animator>();
  ASSERT_TRUE(run.RunUntil([&] { return Board().currentLevel != &GameLevels().GetLevel(tunnel); },
                           40 * 30));
  const auto& fired = riderAnim->TriggerHistory();
  const auto enter =
      std::find(fired.begin(), fired.end(), engine::Animator::StringToHash("EnterMine"));
  ASSERT_NE(enter, fired.end());
  EXPECT_NE(std::find(enter, fired.end(), engine::Animator::StringToHash("ExitMine")), fired.end());
}

TEST_F(LevelSequenceTest, ReloadingAHalfPlayedBoardLeavesNothingOfTheOldOne) {
  Start(6);  // a level with gold bars
  const std::vector<GridPos> moves = Solution();
  ASSERT_GE(moves.size(), 3u);
  Play(moves[0]);
  Play(moves[1]);
  FindInScene<GameController>()->ReloadLevel();
  run.Steps(3);
  const GridPos size = Board().Model()->Size();
  EXPECT_EQ(Active("Cell"), static_cast<size_t>(size.x * size.y));
  EXPECT_EQ(Active("RailsBehaviour"),
            Board().playerStartPath.size() + Board().playerFinalPath.size());
  EXPECT_EQ(Active("GoldItem"), static_cast<size_t>(Board().GoldBarsAmount()));
  EXPECT_EQ(Active("MineObject"), Board().HasMines() ? 2u : 0u);
  size_t fixed = 0;
  for (int32_t x = 0; x < size.x; ++x) {
    for (int32_t y = 0; y < size.y; ++y)
      fixed += Board().Model()->At({x, y}).type == CellType::Static ? 1 : 0;
  }
  EXPECT_EQ(Active("MovableEnvironment"), fixed);
  EXPECT_EQ(FindInScene<MovesCounter>()->MovesCount(), 0);
  // The board is the level as authored again.
  BoardFromLevel fresh = BoardModel::FromLevel(*Board().currentLevel);
  ASSERT_TRUE(fresh.board);
  for (int32_t x = 0; x < size.x; ++x) {
    for (int32_t y = 0; y < size.y; ++y)
      EXPECT_EQ(Board().Model()->At({x, y}), fresh.board->At({x, y}));
  }
}

// Keys pressed while a tile slides wait in order and play as each slide ends; what is still
// waiting when the board is solved is dropped.
TEST_F(LevelSequenceTest, KeysDuringASlideWaitAndPlayInOrder) {
  Start(0);
  const std::vector<GridPos> moves = Solution();
  ASSERT_GE(moves.size(), 2u);
  run.PressKey(KeyFor(moves[0]));
  run.Step();
  ASSERT_FALSE(Board().AtRest());  // sliding
  for (size_t i = 1; i < moves.size(); ++i) {
    run.PressKey(KeyFor(moves[i]));
    run.Step();
  }
  run.PressKey(KeyFor(moves.back()));  // one too many: dropped with the solve
  ASSERT_TRUE(run.RunUntil([&] { return FindInScene<MovesCounter>()->ShowUI(); }, 30 * 10));
  EXPECT_EQ(FindInScene<MovesCounter>()->MovesCount(), static_cast<int32_t>(moves.size()));
  EXPECT_EQ(FindInScene<MovesCounter>()->stars, 3);
  EXPECT_EQ(Board().QueuedMoves(), 0u);
}

TEST_F(LevelSequenceTest, ALevelSolvedAsItLoadsCompletesAtOnce) {
  Level& level = GameLevels().GetLevel(0);
  ASSERT_FALSE(level.items.empty());
  level.itemsShuffled = level.items;  // the authored solved layout
  Start(0);
  EXPECT_TRUE(FindInScene<MovesCounter>()->ShowUI());
  EXPECT_FALSE(Board().AtRest());
  EXPECT_EQ(FindInScene<MovesCounter>()->stars, 3);
  ASSERT_TRUE(
      run.RunUntil([&] { return Board().currentLevel == &GameLevels().GetLevel(1); }, 40 * 30));
}

// A restart while a solved board closes hands the player a fresh board: nothing of the old
// closing (fade, drive, banner, advance) reaches it, and solving it again advances one level.
TEST_F(LevelSequenceTest, ARestartDuringTheClosingEndsTheOldBoardsSequence) {
  struct Case {
    double after;  // seconds after the solve
    bool button;   // RESTART on screen, or a reload from elsewhere (the result window's)
  };
  for (const Case c : {Case{0.1, true}, Case{0.45, true}, Case{1.5, false}}) {
    SCOPED_TRACE(c.after);
    Start(0);
    UIController& hud = *FindInScene<UIController>();
    run.Tap({270, 200});  // past the tap-to-play overlay
    run.Steps(2);
    const std::vector<GridPos> moves = Solution();
    for (GridPos m : moves) Play(m);
    ASSERT_TRUE(FindInScene<MovesCounter>()->ShowUI());
    const double solvedAt = engine::Time::time();
    run.RunUntil([&] { return engine::Time::time() - solvedAt >= c.after; }, 100);
    if (c.button) {
      Tap(hud.reloadButton);
    } else {
      FindInScene<GameController>()->ReloadLevel();
      run.Steps(2);
    }
    run.Tap({270, 200});
    run.RunSeconds(8);  // longer than a whole closing: drive and the two seconds after it
    const Level* first = &GameLevels().GetLevel(0);
    EXPECT_EQ(Board().currentLevel, first);
    EXPECT_TRUE(Board().AtRest());
    EXPECT_FALSE(FindInScene<MovesCounter>()->ShowUI());
    EXPECT_FALSE(hud.levelCompletePanel->node().ActiveSelf());
    EXPECT_TRUE(hud.gamePanel->ActiveSelf());
    EXPECT_EQ(ColorsController::instance->invisibleCellMaterial->color.a,
              0.0f);  // the board is shown
    const engine::Vec3 rider = PlayerController::instance->node().Position();
    EXPECT_NEAR(glm::distance(rider, Board().playerStartPath.back()), 0.0f, 1e-3f);
    for (GridPos m : moves) Play(m);
    ASSERT_TRUE(run.RunUntil([&] { return Board().currentLevel != first; }, 40 * 30));
    EXPECT_EQ(Board().currentLevel, &GameLevels().GetLevel(1));
  }
}

// MENU during the closing leaves the game for good: nothing of it advances the stored level.
TEST_F(LevelSequenceTest, MenuDuringTheClosingLeavesTheLevelWhereItWas) {
  Start(0);
  run.Tap({270, 200});
  run.Steps(2);
  for (GridPos m : Solution()) Play(m);
  ASSERT_TRUE(FindInScene<MovesCounter>()->ShowUI());
  run.Steps(6);
  Tap(engine.ActiveScene().Find("Canvas/GamePanel/MainMenuButton"));
  run.RunSeconds(8);
  EXPECT_EQ(engine.ActiveScene().Name(), "Menu");
  EXPECT_EQ(engine::Settings::GetInt(engine::SettingKey::CurrentLevel), 0);
}

}  // namespace
}  // namespace railslide
