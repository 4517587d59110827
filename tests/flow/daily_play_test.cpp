// The daily puzzle on the real game scene: the day's first solve pays, a second one does not,
// and neither touches the campaign's stars or its level.
#include "flow/daily_play.h"

#include <gtest/gtest.h>

#include "flow/daily_share.h"

#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "progress/daily_record.h"
#include "progress/level_data.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

class DailyPlayTest : public testing::GameFixture {
 protected:
  void TearDown() override {
    DailyPlay::End();
    GameFixture::TearDown();
  }
  static engine::Key KeyOf(engine::GridPos d) {
    return d == engine::GridPos::Right()  ? engine::Key::Right
           : d == engine::GridPos::Left() ? engine::Key::Left
           : d == engine::GridPos::Up()   ? engine::Key::Up
                                          : engine::Key::Down;
  }
  // Opens the day's game scene over campaign level 6 and plays the optimum by the arrow keys.
  void SolveTheDay() {
    std::string error;
    ASSERT_TRUE(DailyPlay::Prepare(kDay, &error)) << error;
    StartGame(5);
    run.Tap({270, 480});
    run.Steps(2);
    LevelController* board = FindInScene<LevelController>();
    ASSERT_EQ(board->currentLevel, DailyPlay::CurrentLevel());
    EXPECT_EQ(FindInScene<UIController>()->levelText->text, "DAILY PUZZLE");
    const SolveResult best = Solve(*board->Model());
    ASSERT_EQ(best.status, SolveStatus::Solved);
    for (const engine::GridPos d : best.moves) {
      run.PressKey(KeyOf(d));
      ASSERT_TRUE(run.RunUntil(
          [board] { return board->AtRest() || FindInScene<MovesCounter>()->ShowUI(); }, 60));
    }
    ASSERT_TRUE(FindInScene<MovesCounter>()->ShowUI());
  }
  static constexpr DailyDate kDay{2026, 12, 21};
};

TEST_F(DailyPlayTest, TheFirstSolveOfTheDayPaysAndTheCampaignIsLeftAlone) {
  SolveTheDay();
  LevelData& record = *SceneRecord();
  const std::vector<int> stars = record.totalStars ? *record.totalStars : std::vector<int>{};
  EXPECT_EQ(FindInScene<MovesCounter>()->stars, 3);
  EXPECT_EQ(record.money, 3);
  EXPECT_EQ(record.selectedLevel, 0);  // as the save left it
  EXPECT_EQ(engine::Settings::GetInt(engine::SettingKey::CurrentLevel), 5);
  EXPECT_EQ(engine::Preferences::GetInt(kDailyStreakKey), 1);
  EXPECT_EQ(engine::Preferences::GetInt(kDailyLastSolvedKey), DayNumber(kDay));
  EXPECT_EQ(FindInScene<MovesCounter>()->resultText->text, "Daily streak: 1 day");
  // The closing ends in the menu, not in the next campaign level.
  ASSERT_TRUE(
      run.RunUntil([this] { return engine.ActiveScene().Find("GameFlow") == nullptr; }, 400));
  EXPECT_FALSE(DailyPlay::Active());
  EXPECT_EQ(engine::Settings::GetInt(engine::SettingKey::CurrentLevel), 5);

  SolveTheDay();
  EXPECT_EQ(SceneRecord()->money, 3);  // the same day again pays nothing
  EXPECT_EQ(SceneRecord()->totalStars ? *SceneRecord()->totalStars : std::vector<int>{}, stars);
  EXPECT_EQ(engine::Preferences::GetInt(kDailyStreakKey), 1);
}

TEST(DailyShareText, NamesTheDayTheCountsAndNoMove) {
  struct Case {
    DailyDate date;
    int32_t moves, best, stars, streak;
    const char* line;
  };
  for (const Case& c : {
           Case{{2027, 1, 2},
                14,
                14,
                3,
                3,
                "Railslide daily 2027-01-02: 14 moves (best 14), 3 stars, streak 3"},
           Case{{2026, 12, 31},
                1,
                1,
                1,
                1,
                "Railslide daily 2026-12-31: 1 move (best 1), 1 star, streak 1"},
           Case{{2027, 10, 9},
                40,
                22,
                2,
                12,
                "Railslide daily 2027-10-09: 40 moves (best 22), 2 stars, streak 12"},
       }) {
    EXPECT_EQ(DailyShareText(c.date, c.moves, c.best, c.stars, c.streak), c.line);
  }
}

// SHARE on the result window of the day's puzzle, pressed as a player does: the line goes to the
// clipboard and the window says so.
TEST_F(DailyPlayTest, ShareAfterTheDailyPutsTheLineOnTheClipboard) {
  engine::Clipboard::Set("");
  SolveTheDay();
  MovesCounter* counter = FindInScene<MovesCounter>();
  engine::Node* share = engine.ActiveScene().Find("Share");
  ASSERT_NE(share, nullptr);
  ASSERT_TRUE(run.RunUntil([share] { return share->ActiveInHierarchy(); }, 400));
  // The two buttons of the row share it without overlapping.
  const auto rectOf = [this](const char* name) {
    return engine.ActiveScene().Find(name)->GetComponent<engine::RectTransform>()->GetScreenRect();
  };
  const engine::ScreenRect left = rectOf("ReplayBest");
  const engine::ScreenRect right = rectOf("Share");
  EXPECT_LT(left.max.x, right.min.x);
  run.Tap(right.Center());
  run.Steps(3);
  const int32_t moves = counter->MovesCount();
  EXPECT_EQ(engine::Clipboard::Get(), DailyShareText(kDay, moves, DailyPlay::Optimum(), 3, 1));
  EXPECT_EQ(moves, DailyPlay::Optimum());
  EXPECT_NE(counter->resultText->text.find("Copied, ready to share"), std::string::npos);
}

}  // namespace
}  // namespace railslide
