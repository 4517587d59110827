// The real game scene on the headless backend: a level from first frame to the next level.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/music_library.h"
#include "audio/music_loader.h"
#include "audio/music_manager.h"
#include "board/level_controller.h"
#include "tests/support/game_fixture.h"
#include "board/route_search.h"
#include "board/solver.h"
#include "content/content.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/framework/object_pool.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "flow/game_controller.h"
#include "flow/moves_counter.h"
#include "flow/ui_controller.h"
#include "presentation/camera_controller.h"
#include "presentation/cell_behaviour.h"
#include "progress/save_file.h"
#include "rider/player_controller.h"

namespace railslide {
namespace {

using engine::GridPos;

class GameSceneTest : public testing::GameFixture {
 protected:
  void Start() { StartGame(0); }
  LevelController& Board() { return *LevelController::Instance(); }
  // Waits until the board accepts a swipe again (the slide has ended).
  void Settle() {
    run.RunUntil([&] { return Board().isTouchActive; }, 60);
    run.Step();
  }
  // A finger-like drag of 90 pixels in the direction the tile should travel (screen y grows up,
  // like grid y).
  void Play(GridPos direction) {
    const engine::Vec2 from{270, 480};
    const engine::Vec2 to = from + 90.0f * engine::Vec2(static_cast<float>(direction.x), static_cast<float>(direction.y));
    run.Steps(run.MouseDrag(from, to, 3));
    Settle();
  }
  // A move that is allowed now and does not solve the board.
  GridPos HarmlessMove() {
    for (GridPos d : {GridPos::Right(), GridPos::Left(), GridPos::Up(), GridPos::Down()}) {
      BoardModel copy = *Board().Model();
      if (!Move(copy, d)) continue;
      RouteSearch search;
      if (!search.IsLevelComplete(copy)) return d;
    }
    ADD_FAILURE() << "no harmless move";
    return GridPos::Right();
  }
  std::vector<GridPos> Solution() {
    SolveResult solved = Solve(*Board().Model());
    EXPECT_EQ(solved.status, SolveStatus::Solved) << solved.message;
    return solved.moves;
  }

};

TEST_F(GameSceneTest, FirstStartBuildsTheFirstLevelAndWritesANewSave) {
  engine::LogCapture log;
  Start();
  EXPECT_EQ(log.Count(engine::LogLevel::Info, "No existing save."), 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "gameData.sv"));
  ASSERT_NE(LevelController::Instance(), nullptr);
  EXPECT_EQ(Board().currentLevel, &GameLevels().GetLevel(0));
  EXPECT_EQ(UIController::Instance()->levelText->text, "LEVEL 1");
  EXPECT_TRUE(Board().isTouchActive);
  ASSERT_NE(PlayerController::instance.Get(), nullptr);
  // Every slot holds a tile standing on its slot, and the empty one is where the level says.
  const GridPos size = Board().Model()->Size();
  ASSERT_EQ(Board().playgroud.size(), static_cast<size_t>(size.x));
  for (int32_t x = 0; x < size.x; ++x) {
    for (int32_t y = 0; y < size.y; ++y) EXPECT_EQ(Board().playgroud[x][y]->IndexPosition(), (GridPos{x, y}));
  }
  EXPECT_EQ(CellBehaviour::EmptyCellPosition(), *Board().Model()->EmptyCellPosition());
}

TEST_F(GameSceneTest, SolvingAdvancesToTheNextLevelAndRecordsStars) {
  Start();
  const std::vector<GridPos> moves = Solution();
  ASSERT_FALSE(moves.empty());
  for (const GridPos& m : moves) Play(m);
  MovesCounter& counter = *Board().movesCounter;
  EXPECT_EQ(counter.movesCount, static_cast<float>(moves.size()));
  EXPECT_TRUE(counter.showUI);
  EXPECT_EQ(counter.stars, 3);
  EXPECT_FALSE(Board().isTouchActive);

  // The closing sequence: the rider drives, the window shows, two seconds later the next level.
  ASSERT_TRUE(run.RunUntil([&] { return Board().currentLevel == &GameLevels().GetLevel(1); }, 30 * 30));
  EXPECT_EQ(counter.movesCount, 0);
  EXPECT_EQ(UIController::Instance()->levelText->text, "LEVEL 2");

  const SaveFileResult saved = ReadSaveFile((dir / "gameData.sv").string());
  ASSERT_TRUE(saved.save) << saved.error;
  EXPECT_EQ(saved.save->sMoney, 3);
  ASSERT_TRUE(saved.save->totalStars);
  EXPECT_EQ((*saved.save->totalStars)[0], 3);
}

TEST_F(GameSceneTest, ADragOfMoreThanFiftyPixelsMovesATileAndCountsIt) {
  Start();
  const std::vector<GridPos> moves = Solution();
  ASSERT_FALSE(moves.empty());
  const GridPos d = moves.front();
  const engine::Vec2 from{270, 480};
  run.MouseDrag(from, from + engine::Vec2(static_cast<float>(d.x) * 49, static_cast<float>(d.y) * 49), 3);
  run.Steps(8);
  EXPECT_EQ(Board().movesCounter->movesCount, 0);  // 49 pixels is not a swipe
  run.MouseDrag(from, from + engine::Vec2(static_cast<float>(d.x) * 80, static_cast<float>(d.y) * 80), 3);
  run.Steps(3);  // the second held move is the first beyond 50 pixels
  EXPECT_EQ(Board().movesCounter->movesCount, 1);
  Settle();
  EXPECT_TRUE(Board().isTouchActive);
}

TEST_F(GameSceneTest, RunningOutOfMovesFailsWithOneGrantOfFiveMore) {
  Start();
  MovesCounter& counter = *Board().movesCounter;
  // Shake one tile back and forth until the allowance is used up.
  const GridPos first = HarmlessMove();
  const int32_t allowance = Board().currentLevel->maxMoves;
  for (int32_t i = 0; i < allowance; ++i) Play(i % 2 == 0 ? first : GridPos{-first.x, -first.y});
  run.Steps(2);
  ASSERT_FALSE(counter.showUI);
  EXPECT_EQ(counter.movesCount, static_cast<float>(allowance));
  EXPECT_TRUE(counter.window->ActiveSelf());
  EXPECT_EQ(counter.resultText->text, "Too many moves, try again or get 5 more moves!");
  Play(first);  // refused: no moves left
  EXPECT_EQ(counter.movesCount, static_cast<float>(allowance));
  counter.WatchAdForMoreMoves();
  run.Step();
  EXPECT_FALSE(counter.window->ActiveSelf());
  for (int32_t i = allowance; i < allowance + 5; ++i) Play(i % 2 == 0 ? first : GridPos{-first.x, -first.y});
  run.Steps(2);
  ASSERT_FALSE(counter.showUI);
  EXPECT_EQ(counter.resultText->text, "Too many moves, try again");
  EXPECT_FALSE(counter.moreMovesButton->node().ActiveSelf());
}

TEST_F(GameSceneTest, TheLevelTrackFadesInOnceItsSynthesisHasFinished) {
  Start();
  run.Steps(2);
  FinishMusicSynthesis();  // start-up does not wait for the tracks; the frame loop picks them up
  run.Step();
  MusicManager* music = MusicManager::Instance();
  ASSERT_NE(music, nullptr);
  const engine::ClipPtr track = MusicLibrary::Find(Board().currentLevel->levelMusic);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(music->currentClip, track);
  EXPECT_EQ(music->aud[0]->Clip(), track);
  EXPECT_TRUE(music->aud[0]->IsPlaying());
}

}  // namespace
}  // namespace railslide
