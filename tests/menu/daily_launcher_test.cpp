// The daily puzzle button on the real menu: the level is made while frames go on with the cue
// up, a second press starts nothing, and leaving the main screen drops the making.
#include "menu/daily_launcher.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/i18n/translation.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "flow/daily_play.h"
#include "menu_fixture.h"

namespace railslide {
namespace {

std::vector<std::vector<int32_t>> Columns(const std::vector<Level::IntArray>& table) {
  std::vector<std::vector<int32_t>> columns;
  for (const auto& column : table) columns.push_back(column.ints);
  return columns;
}

class DailyLauncherTest : public MenuFixture {
 protected:
  void TearDown() override {
    DailyPlay::End();
    MenuFixture::TearDown();
  }
  DailyLauncher& Launcher() {
    return *Find("MenuCanvas/MainScreen")->GetComponent<DailyLauncher>();
  }
  engine::Button& Button() {
    return *Find("MenuCanvas/MainScreen/DailyButton")->GetComponent<engine::Button>();
  }
  std::string Cue() {
    return Find("MenuCanvas/MainScreen/DailyStreak")->GetComponent<engine::Text>()->text;
  }
  // Frames as the game runs them, a few milliseconds apart, while the worker makes the level.
  bool FramesUntil(const std::function<bool()>& done, int frames = 12000) {
    return run.RunUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return done();
        },
        frames);
  }
};

TEST_F(DailyLauncherTest, TheLevelIsMadeWhileFramesGoOnWithTheCueAndArrivesAsTheToolMakesIt) {
  StartMenu();
  const DailyResult expected = DailyLevel(TodayUtc());
  ASSERT_TRUE(expected.level) << expected.error;
  // The making is held until the test lets it go, however fast this machine makes the level.
  std::atomic<bool> go{false};
  std::atomic<int> made{0};
  Launcher().make = [&](DailyDate date, const std::atomic<bool>* cancel) {
    ++made;
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return DailyLevel(date, cancel);
  };

  Tap("MenuCanvas/MainScreen/DailyButton");
  // A second press while it is being made starts nothing new.
  Tap("MenuCanvas/MainScreen/DailyButton");
  for (int frame = 0; frame < 30; ++frame) {
    run.Step();
    ASSERT_TRUE(Launcher().Making()) << "frame " << frame;
    ASSERT_EQ(Cue(), engine::Tr("Making today's puzzle...")) << "frame " << frame;
    ASSERT_FALSE(Button().interactable);
  }
  go = true;
  ASSERT_TRUE(FramesUntil([&] { return engine.ActiveScene().Name() == "Main"; }));
  EXPECT_EQ(made, 1);
  ASSERT_TRUE(DailyPlay::Active());
  EXPECT_EQ(DailyPlay::Optimum(), expected.level->optimum);
  EXPECT_EQ(Columns(DailyPlay::CurrentLevel()->itemsShuffled),
            Columns(expected.level->level.itemsShuffled));
  EXPECT_EQ(Columns(DailyPlay::CurrentLevel()->extraProps),
            Columns(expected.level->level.extraProps));
}

// The browser's way, with no thread: slices on the frames (a share of no time at all gives a
// frame exactly one, and no day's level is made in so few), the cue up all along, and the level
// the tool makes.
TEST_F(DailyLauncherTest, InSlicesTheLevelArrivesOverFramesAsTheToolMakesIt) {
  StartMenu();
  const DailyResult expected = DailyLevel(TodayUtc());
  ASSERT_TRUE(expected.level) << expected.error;
  Launcher().inSlices = true;
  Launcher().frameShare = std::chrono::microseconds{0};
  Launcher().make = [](DailyDate, const std::atomic<bool>*) {
    ADD_FAILURE() << "the sliced making never calls the worker's function";
    return DailyResult{};
  };
  Tap("MenuCanvas/MainScreen/DailyButton");
  for (int frame = 0; frame < 4; ++frame) {
    run.Step();
    ASSERT_NE(engine.ActiveScene().Name(), "Main") << "frame " << frame;
    ASSERT_TRUE(Launcher().Making()) << "frame " << frame;
  }
  // Then the game's own share, so a hard day ends in a few thousand frames.
  Launcher().frameShare = std::chrono::microseconds{4000};
  for (int frame = 0; engine.ActiveScene().Name() != "Main"; ++frame) {
    ASSERT_LT(frame, 100000);
    ASSERT_TRUE(Launcher().Making()) << "frame " << frame;
    ASSERT_EQ(Cue(), engine::Tr("Making today's puzzle...")) << "frame " << frame;
    ASSERT_FALSE(Button().interactable);
    run.Step();
  }
  ASSERT_TRUE(DailyPlay::Active());
  EXPECT_EQ(DailyPlay::Optimum(), expected.level->optimum);
  EXPECT_EQ(Columns(DailyPlay::CurrentLevel()->itemsShuffled),
            Columns(expected.level->level.itemsShuffled));
  EXPECT_EQ(Columns(DailyPlay::CurrentLevel()->extraProps),
            Columns(expected.level->level.extraProps));
}

TEST_F(DailyLauncherTest, LeavingTheMainScreenStopsTheMakingAndTheMenuStays) {
  StartMenu();
  // Made only once it is told to stop: the level it would bring must never open.
  std::atomic<bool> cancelled{false};
  Launcher().make = [&](DailyDate date, const std::atomic<bool>* cancel) {
    while (!*cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancelled = true;
    return DailyLevel(date, nullptr);
  };
  Tap("MenuCanvas/MainScreen/DailyButton");
  ASSERT_TRUE(Launcher().Making());
  Tap("MenuCanvas/MainScreen/LevelsButton");
  EXPECT_FALSE(Shown("MenuCanvas/MainScreen"));
  EXPECT_FALSE(Launcher().Making());
  EXPECT_NE(Cue(), engine::Tr("Making today's puzzle..."));
  EXPECT_TRUE(Button().interactable);
  EXPECT_TRUE(FramesUntil([&] { return cancelled.load(); }, 2000));
  run.Steps(30);
  EXPECT_NE(engine.ActiveScene().Name(), "Main");
  EXPECT_FALSE(DailyPlay::Active());
}

}  // namespace
}  // namespace railslide
