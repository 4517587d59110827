// The hint on the real game scene: the button and the H key, the price, and the refusals.
#include "flow/hint_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "board/scene/level_controller.h"
#include "board/solver.h"
#include "engine/core/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "flow/ui_controller.h"
#include "progress/level_data.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

// A level whose boards off its optimal line take a search of some thousands of states.
constexpr int32_t kAheadLevel = 59;

class HintTest : public testing::GameFixture {
 protected:
  void Play(int32_t level) {
    StartGame(level);
    run.Tap({270, 480});
    run.Steps(2);
    Hints().SetSearch(MakeFrameHintSearch());
    Hints().SetBestSearch(MakeFrameHintSearch());
  }
  HintController& Hints() { return *FindInScene<HintController>(); }
  MovesCounter& Counter() { return *FindInScene<MovesCounter>(); }
  int32_t& Money() { return SceneRecord()->money; }
  static engine::Key KeyOf(engine::GridPos d) {
    return d == engine::GridPos::Right()  ? engine::Key::Right
           : d == engine::GridPos::Left() ? engine::Key::Left
           : d == engine::GridPos::Up()   ? engine::Key::Up
                                          : engine::Key::Down;
  }
  bool Waits(int frames = 30) {
    return run.RunUntil([this] { return !Hints().Pending(); }, frames);
  }
};

TEST_F(HintTest, TheButtonAndTheKeyChargeOncePerHintShownAndTheHintGoesWithTheMove) {
  Play(3);
  Money() = 5;
  run.Tap(engine.ActiveScene()
              .Find("Canvas/GamePanel/BottomGroup/ExtraRow/HintButton")
              ->GetComponent<engine::RectTransform>()
              ->GetScreenRect()
              .Center());
  run.Step();
  ASSERT_TRUE(Waits());
  const auto move = Hints().ShownMove();
  ASSERT_TRUE(move);
  EXPECT_EQ(Money(), 5 - kHintPrice);
  EXPECT_TRUE(Hints().marker->ActiveSelf());
  // Asking again for the same board shows the same hint and charges nothing.
  run.PressKey(engine::Key::H);
  run.Steps(3);
  EXPECT_EQ(Hints().ShownMove(), move);
  EXPECT_EQ(Money(), 5 - kHintPrice);
  // The hinted slide, by its arrow key: the hint is gone with the move, the move counts as any.
  run.PressKey(KeyOf(*move));
  ASSERT_TRUE(run.RunUntil([] { return FindInScene<LevelController>()->AtRest(); }, 60));
  EXPECT_EQ(Counter().MovesCount(), 1);
  EXPECT_FALSE(Hints().ShownMove());
  EXPECT_FALSE(Hints().marker->ActiveSelf());
  run.PressKey(engine::Key::H);
  run.Steps(2);
  ASSERT_TRUE(Waits());
  EXPECT_TRUE(Hints().ShownMove());
  EXPECT_EQ(Money(), 5 - 2 * kHintPrice);
}

// The level's optimal line and the last hint's are known: a board on either is answered in its
// optimum without a search, and a board off them is searched.
TEST_F(HintTest, ABoardOnAKnownOptimalLineIsAnsweredWithoutASearch) {
  Play(30);
  Money() = 20;
  ASSERT_TRUE(run.RunUntil([this] { return Hints().BestOptimum() >= 0; }, 120));
  auto ask = [this] {
    run.PressKey(engine::Key::H);
    run.Steps(2);
    EXPECT_TRUE(Waits());
    EXPECT_TRUE(Hints().LastHint());
    return Hints().LastHint().value_or(Hint{});
  };
  auto slide = [this](engine::GridPos d) {
    const int32_t before = Counter().MovesCount();
    run.PressKey(KeyOf(d));
    EXPECT_TRUE(run.RunUntil([] { return FindInScene<LevelController>()->AtRest(); }, 60));
    EXPECT_EQ(Counter().MovesCount(), before + 1);
  };
  // The start is on the level's optimal line.
  const Hint atStart = ask();
  EXPECT_EQ(atStart.optimum, Hints().BestOptimum());
  EXPECT_EQ(atStart.states, 0) << "searched though the board is on the line";
  ASSERT_TRUE(atStart.move);
  // Any other slide leaves it: that board is searched.
  std::optional<engine::GridPos> off;
  for (const engine::GridPos d : {engine::GridPos::Right(), engine::GridPos::Left(),
                                  engine::GridPos::Up(), engine::GridPos::Down()}) {
    BoardModel next = *FindInScene<LevelController>()->Model();
    if (d != *atStart.move && Move(next, d)) off = d;
  }
  ASSERT_TRUE(off) << "level 31 should take two slides from its start";
  slide(*off);
  const SolveResult fresh = Solve(*FindInScene<LevelController>()->Model());
  const Hint searched = ask();
  EXPECT_GT(searched.states, 0);
  EXPECT_EQ(searched.optimum, fresh.optimum);
  // Following that hint stays on its line: answered from it, one move less each time.
  Hint last = searched;
  for (int step = 0; step < 2 && last.optimum > 1; ++step) {
    ASSERT_TRUE(last.move);
    slide(*last.move);
    const Hint next = ask();
    EXPECT_EQ(next.states, 0) << "step " << step;
    EXPECT_EQ(next.optimum, last.optimum - 1) << "step " << step;
    last = next;
  }
}

// The search ahead of the press, as a player meets it: once the board a swipe off the known lines
// makes has rested a few frames, its search starts, at no charge; H then finds the answer ready.
// A board that moves on before then is never searched, and a swipe during a search drops it.
TEST_F(HintTest, TheSearchAheadOfThePressIsReadyAtThePressAndDroppedByTheNextSlide) {
  Play(kAheadLevel);
  // A small share of states a frame, so a search spans frames as it does on the worker, in the
  // same frames on every run.
  Hints().SetSearch(MakeStateSlicedHintSearch(64), true);
  Money() = 20;
  ASSERT_TRUE(run.RunUntil([this] { return Hints().BestOptimum() >= 0; }, 300));
  // A slide by its key, other than `avoid` and `back`; the tile is under way on return.
  auto slideOff = [this](std::optional<engine::GridPos> avoid,
                         std::optional<engine::GridPos> back) {
    for (const engine::GridPos d : {engine::GridPos::Right(), engine::GridPos::Left(),
                                    engine::GridPos::Up(), engine::GridPos::Down()}) {
      BoardModel next = *FindInScene<LevelController>()->Model();
      if (d == avoid || d == back || !Move(next, d)) continue;
      const int32_t before = Counter().MovesCount();
      run.PressKey(KeyOf(d));
      run.Step();
      EXPECT_EQ(Counter().MovesCount(), before + 1);
      return d;
    }
    ADD_FAILURE() << "no slide off the line";
    return engine::GridPos{};
  };
  auto land = [this] {
    EXPECT_TRUE(run.RunUntil([] { return FindInScene<LevelController>()->AtRest(); }, 60));
  };
  auto rest = [this] { run.Steps(kRestFramesBeforeSearch); };
  auto reverse = [](engine::GridPos d) { return engine::GridPos{-d.x, -d.y}; };
  auto optimumHere = [this] {
    SolveLimits limits;
    limits.maxMoves = Counter().MaxMoves() - Counter().MovesCount();
    return Solve(*FindInScene<LevelController>()->Model(), limits).optimum;
  };

  // Off the level's line: nothing while the tile slides or just after; the search starts once
  // the board has rested, and ends with nobody asking.
  const int64_t begun = Hints().SearchesBegun();
  const engine::GridPos first = slideOff(Hints().BestLine().front(), std::nullopt);
  run.Step();
  EXPECT_FALSE(FindInScene<LevelController>()->AtRest()) << "the tile should still slide";
  EXPECT_FALSE(Hints().Searching());
  land();
  run.Step();
  EXPECT_FALSE(Hints().Searching()) << "searched a board the player had only just made";
  rest();
  EXPECT_TRUE(Hints().Searching());
  EXPECT_EQ(Hints().SearchesBegun(), begun + 1);
  ASSERT_TRUE(run.RunUntil([this] { return !Hints().Searching(); }, 3000));
  EXPECT_FALSE(Hints().ShownMove());
  EXPECT_EQ(Money(), 20) << "charged for a hint nobody asked for";
  // H: shown in the frame of the press, from that search.
  run.PressKey(engine::Key::H);
  run.Step();
  ASSERT_TRUE(Hints().ShownMove());
  EXPECT_FALSE(Hints().Pending());
  EXPECT_EQ(Hints().SearchesBegun(), begun + 1);
  EXPECT_EQ(Hints().LastHint()->optimum, optimumHere());
  EXPECT_EQ(Money(), 20 - kHintPrice);

  // Swipes in a row, each as the last tile lands, begin no search at all.
  const engine::GridPos second = slideOff(*Hints().ShownMove(), reverse(first));
  land();
  const engine::GridPos third = slideOff(std::nullopt, reverse(second));
  land();
  EXPECT_FALSE(Hints().Searching());
  EXPECT_EQ(Hints().SearchesBegun(), begun + 1);
  // At rest, a search starts; a slide while it runs drops it, and the new board's starts once
  // that board has rested.
  rest();
  ASSERT_TRUE(Hints().Searching()) << "the search should span more frames than this";
  EXPECT_EQ(Hints().SearchesBegun(), begun + 2);
  slideOff(std::nullopt, reverse(third));
  run.Step();
  EXPECT_FALSE(Hints().Searching()) << "the search for the board left behind goes on";
  land();
  rest();
  EXPECT_TRUE(Hints().Searching());
  EXPECT_EQ(Hints().SearchesBegun(), begun + 3);
  // H while it runs waits for the rest of that search rather than starting one.
  run.PressKey(engine::Key::H);
  run.Step();
  EXPECT_TRUE(Hints().Pending());
  ASSERT_TRUE(Waits(3000));
  EXPECT_EQ(Hints().SearchesBegun(), begun + 3);
  ASSERT_TRUE(Hints().ShownMove());
  const int32_t optimum = optimumHere();
  EXPECT_EQ(Hints().LastHint()->optimum, optimum);
  EXPECT_EQ(Money(), 20 - 2 * kHintPrice);
  // The hint's slide leads one move nearer, and costs nothing more.
  run.PressKey(KeyOf(*Hints().ShownMove()));
  land();
  EXPECT_EQ(optimumHere(), optimum - 1);
  rest();
  run.Step();
  EXPECT_EQ(Hints().SearchesBegun(), begun + 3) << "searched a board on the hint's line";
  EXPECT_EQ(Money(), 20 - 2 * kHintPrice);
}

TEST_F(HintTest, RefusalsCostNothing) {
  Play(3);
  Money() = 5;
  // One move left, on a board that needs more: no hint, and the ways on.
  UseMovesUntil(1);
  run.PressKey(engine::Key::H);
  run.Steps(2);
  ASSERT_TRUE(Waits());
  ASSERT_TRUE(Hints().LastHint());
  EXPECT_EQ(Hints().LastHint()->status, HintStatus::NoSolution);
  EXPECT_FALSE(Hints().ShownMove());
  EXPECT_TRUE(Hints().refusalPanel->ActiveSelf());
  EXPECT_TRUE(Hints().moreMovesButton->ActiveSelf());
  EXPECT_EQ(Money(), 5);
  Hints().MoreMovesFromRefusal();
  run.Step();
  EXPECT_FALSE(Hints().refusalPanel->ActiveSelf());
  EXPECT_EQ(Counter().MovesCount(), Counter().MaxMoves() - 6);

  // Too few stars: the video is offered and nothing is searched or charged.
  Money() = kHintPrice - 1;
  run.PressKey(engine::Key::H);
  run.Steps(2);
  EXPECT_TRUE(Hints().videoOffer->ActiveSelf());
  EXPECT_FALSE(Hints().Pending());
  EXPECT_FALSE(Hints().ShownMove());
  EXPECT_EQ(Money(), kHintPrice - 1);
  // A hint the video paid for spends the grant, not the stars.
  Hints().CloseVideoOffer();
  while (Session().Undo()) {
  }
  run.Steps(40);
  Hints().freeHints = 1;
  run.PressKey(engine::Key::H);
  run.Steps(2);
  ASSERT_TRUE(Waits());
  EXPECT_TRUE(Hints().ShownMove());
  EXPECT_EQ(Hints().freeHints, 0);
  EXPECT_EQ(Money(), kHintPrice - 1);
}

// The frame search, counting the searches begun on it.
class CountedSearch : public HintSearch {
 public:
  explicit CountedSearch(int32_t& begun) : begun_(begun) {}
  void Begin(const BoardModel& board, int32_t maxMoves) override {
    ++begun_;
    inner_->Begin(board, maxMoves);
  }
  std::optional<Hint> Poll() override { return inner_->Poll(); }
  bool Busy() const override { return inner_->Busy(); }
  void Cancel() override { inner_->Cancel(); }
  bool SearchesAhead() const override { return false; }

 private:
  int32_t& begun_;
  std::unique_ptr<HintSearch> inner_ = MakeFrameHintSearch();
};

// The level's first frames are drawn before its best line is searched for, and the search then
// runs once and answers, whatever the player does meanwhile.
TEST_F(HintTest, TheLevelsFirstFramesDoNotWaitOnItsBestLine) {
  StartGame(3);  // the level's first frame
  EXPECT_FALSE(Hints().BestSearchBegun());
  int32_t begun = 0;
  Hints().SetBestSearch(std::make_unique<CountedSearch>(begun));
  EXPECT_EQ(begun, 0);
  run.Tap({270, 480});
  for (int32_t frame = 2; frame < kRestFramesBeforeSearch; ++frame) {
    run.Step();
    EXPECT_EQ(begun, 0) << "frame " << frame;
    EXPECT_EQ(Hints().BestOptimum(), -1);
  }
  const engine::GridPos first = HarmlessMove();
  BoardView().RequestMove(first);
  run.Steps(2 * kRestFramesBeforeSearch);
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(Hints().BestOptimum(),
            Solve(*BoardModel::FromLevel(*BoardView().currentLevel).board).optimum);
}

// Played on the hints alone, the level ends in its optimum, and the banner says so.
TEST_F(HintTest, TheBannerShowsTheMovesBesideTheBest) {
  Play(3);
  Money() = 100;
  const int32_t best =
      Solve(*BoardModel::FromLevel(*FindInScene<LevelController>()->currentLevel).board).optimum;
  ASSERT_TRUE(run.RunUntil([this] { return Hints().BestOptimum() >= 0; }, 300));
  EXPECT_EQ(Hints().BestOptimum(), best);
  for (int32_t i = 0; i < best; ++i) {
    run.PressKey(engine::Key::H);
    run.Steps(2);
    ASSERT_TRUE(Waits());
    ASSERT_TRUE(Hints().ShownMove()) << "move " << i;
    run.PressKey(KeyOf(*Hints().ShownMove()));
    ASSERT_TRUE(run.RunUntil(
        [this] { return FindInScene<LevelController>()->AtRest() || Counter().ShowUI(); }, 60));
  }
  EXPECT_TRUE(Counter().ShowUI());
  EXPECT_EQ(Counter().stars, 3);
  ASSERT_TRUE(run.RunUntil(
      [] { return !FindInScene<UIController>()->levelCompleteBestText->text.empty(); }, 200));
  EXPECT_EQ(FindInScene<UIController>()->levelCompleteBestText->text,
            "you: " + std::to_string(best) + " moves   best: " + std::to_string(best) + " moves");
}

// The result window's replay: the starting board again, the best line on it, then the window
// back with the result untouched, and only then the next level.
TEST_F(HintTest, TheBestLineReplaysBeforeTheNextLevel) {
  Play(3);
  Level* level = FindInScene<LevelController>()->currentLevel;
  const SolveResult best = Solve(*BoardModel::FromLevel(*level).board);
  ASSERT_TRUE(run.RunUntil([this] { return Hints().BestOptimum() >= 0; }, 300));
  for (const engine::GridPos d : best.moves) {
    run.PressKey(KeyOf(d));
    ASSERT_TRUE(run.RunUntil(
        [this] { return FindInScene<LevelController>()->AtRest() || Counter().ShowUI(); }, 60));
  }
  ASSERT_TRUE(run.RunUntil([this] { return Counter().window->ActiveSelf(); }, 400));
  const int32_t money = Money();
  const engine::GridPos solvedEmpty = *FindInScene<LevelController>()->Model()->EmptyCellPosition();
  run.Tap(Counter()
              .window->Find("ReplayBest")
              ->GetComponent<engine::RectTransform>()
              ->GetScreenRect()
              .Center());
  run.Steps(2);
  EXPECT_FALSE(Counter().window->ActiveSelf());
  EXPECT_EQ(*FindInScene<LevelController>()->Model()->EmptyCellPosition(),
            *BoardModel::FromLevel(*level).board->EmptyCellPosition());
  // 0.8 s before the first slide and 0.5 s a slide: long past the window's own two seconds.
  run.RunSeconds(2.5);
  EXPECT_EQ(FindInScene<LevelController>()->currentLevel, level);
  ASSERT_TRUE(run.RunUntil([this] { return Counter().window->ActiveSelf(); }, 600));
  EXPECT_EQ(*FindInScene<LevelController>()->Model()->EmptyCellPosition(), solvedEmpty);
  EXPECT_EQ(Counter().MovesCount(), best.optimum);
  EXPECT_EQ(Money(), money);
  // The press stopped the countdown: the window waits for NEXT.
  EXPECT_EQ(Counter().CountdownLeft(), -1);
  run.RunSeconds(3.0);
  EXPECT_EQ(FindInScene<LevelController>()->currentLevel, level);
  Counter().NextLevel();
  ASSERT_TRUE(
      run.RunUntil([level] { return FindInScene<LevelController>()->currentLevel != level; }, 200));
}

}  // namespace
}  // namespace railslide
