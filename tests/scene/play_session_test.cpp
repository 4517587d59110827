// The play session in the real game scene: undo, moves that wait for a slide, the closing a tap
// skips and the result window's wait for NEXT.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/hint.h"
#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "board/solver.h"
#include "engine/core/node.h"
#include "engine/framework/player_options.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "flow/hint_controller.h"
#include "flow/moves_counter.h"
#include "flow/scene_progress.h"
#include "presentation/cell_behaviour.h"
#include "progress/level_data.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using engine::GridPos;
using engine::Key;

Key KeyFor(GridPos d) {
  return d == GridPos::Right()  ? Key::Right
         : d == GridPos::Left() ? Key::Left
         : d == GridPos::Up()   ? Key::Up
                                : Key::Down;
}

// The first shipped level (0-based) whose board has `what`, or -1.
int32_t FirstLevelWith(const std::function<bool(const BoardModel&)>& what) {
  const LevelsDatabase& levels = GameLevels();
  for (int32_t i = 0; i < levels.LevelsCount(); ++i) {
    const BoardFromLevel built = BoardModel::FromLevel(levels.GetLevel(i));
    if (built.board && what(*built.board)) return i;
  }
  return -1;
}

class PlaySessionTest : public testing::GameFixture {
 protected:
  void Start(int32_t level) {
    StartGame(level);
    run.Tap({270, 480});  // past the tap-to-play overlay
    run.Steps(40);        // the lead-in is over
  }
  MovesCounter& Counter() { return *FindInScene<MovesCounter>(); }
  void Settle() {
    ASSERT_TRUE(run.RunUntil([&] { return BoardView().AtRest(); }, 90));
  }
  void Press(GridPos d) {
    run.PressKey(KeyFor(d));
    run.Step();
    Settle();
  }
  std::vector<GridPos> Solution() {
    const SolveResult solved = Solve(*Session().Board());
    EXPECT_EQ(solved.status, SolveStatus::Solved) << solved.message;
    return solved.moves;
  }
  // The tiles stand where the session's board has them, the empty one included.
  void ExpectTilesOnTheBoard() {
    const BoardModel& board = *Session().Board();
    for (int32_t i = 0; i < board.SlotCount(); ++i) {
      const GridPos p = board.SlotAt(i);
      const CellBehaviour* tile =
          BoardView().playgroud[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)];
      EXPECT_EQ(tile->IndexPosition(), p);
      EXPECT_EQ(tile->Type(), board.At(p).type) << p.x << "," << p.y;
      EXPECT_EQ(tile->HasGoldBar(), board.At(p).HasGoldBar()) << p.x << "," << p.y;
    }
    EXPECT_EQ(CellBehaviour::EmptyCellPosition(), *board.EmptyCellPosition());
  }
  // Solves the board with keys and waits for the solving slide to land.
  void SolveWithKeys() {
    for (GridPos d : Solution()) {
      run.PressKey(KeyFor(d));
      run.Step();
      ASSERT_TRUE(run.RunUntil([&] { return BoardView().AtRest() || Session().Solved(); }, 90));
    }
    ASSERT_TRUE(Session().Solved());
    ASSERT_TRUE(run.RunUntil([&] { return !BoardView().Sliding(); }, 90));
  }
  void TapNode(const char* path) {
    engine::Node* n = engine.ActiveScene().Find(path);
    ASSERT_NE(n, nullptr) << path;
    ASSERT_TRUE(n->ActiveInHierarchy()) << path;
    run.Tap(n->GetComponent<engine::RectTransform>()->GetScreenRect().Center());
    run.Steps(2);
  }
  engine::Node* Window() { return Counter().window; }
  const std::string& NextCaption() { return Counter().nextText->text; }
};

// On boards with gold and with a tunnel: each undo takes one move back, board, tiles, route and
// count included, as far back as the attempt began and no further.
TEST_F(PlaySessionTest, UndoWalksBackEveryMoveOfTheAttempt) {
  const int32_t gold = FirstLevelWith([](const BoardModel& b) { return b.GoldBarsAmount() > 0; });
  const int32_t tunnel = FirstLevelWith([](const BoardModel& b) { return b.HasMines(); });
  ASSERT_GE(gold, 0);
  ASSERT_GE(tunnel, 0);
  for (const int32_t level : {gold, tunnel}) {
    SCOPED_TRACE(level);
    Start(level);
    std::vector<BoardModel> boards{*Session().Board()};
    const std::vector<GridPos> line = Solution();
    ASSERT_GE(line.size(), 3u);
    for (size_t i = 0; i + 1 < line.size() && i < 3; ++i) {
      Press(line[i]);
      boards.push_back(*Session().Board());
    }
    const int32_t played = static_cast<int32_t>(boards.size()) - 1;
    EXPECT_EQ(Counter().MovesCount(), played);
    for (int32_t back = 1; back <= played; ++back) {
      run.PressKey(back % 2 ? Key::Z : Key::Backspace);
      run.Step();
      Settle();
      EXPECT_EQ(Counter().MovesCount(), played - back);
      EXPECT_TRUE(Session().Board()->Cells() == boards[static_cast<size_t>(played - back)].Cells());
      ExpectTilesOnTheBoard();
    }
    EXPECT_FALSE(Session().CanUndo());
    run.PressKey(Key::Z);
    run.Steps(3);
    EXPECT_EQ(Counter().MovesCount(), 0);
    // The line that solves it is what is rated.
    SolveWithKeys();
    EXPECT_EQ(Counter().MovesCount(), static_cast<int32_t>(line.size()));
    EXPECT_EQ(Counter().stars, 3);
    EXPECT_FALSE(Session().Undo()) << "a solved level takes nothing back";
  }
}

// The out-of-moves window's third way on: UNDO gives the last move back and play goes on.
TEST_F(PlaySessionTest, UndoFromTheOutOfMovesWindow) {
  Start(0);
  UseMovesUntil(0);
  run.Steps(2);
  ASSERT_TRUE(Window()->ActiveSelf());
  ASSERT_TRUE(Counter().win1->ActiveSelf());
  TapNode("Canvas/ResultWindow/Failed/Undo");
  Settle();
  EXPECT_FALSE(Window()->ActiveSelf());
  EXPECT_EQ(Session().MovesLeft(), 1);
  ExpectTilesOnTheBoard();
}

// The hint answers for the board as it stands after an undo, and counts the moves left exactly:
// a level whose limit is its optimum still has a hint at the start.
TEST_F(PlaySessionTest, TheHintAfterAnUndoCountsTheMovesLeftExactly) {
  Level& level = GameLevels().GetLevel(2);
  const SolveResult best = railslide::Solve(*BoardModel::FromLevel(level).board);
  ASSERT_EQ(best.status, SolveStatus::Solved);
  level.maxMoves = static_cast<int32_t>(best.moves.size());
  Start(2);
  HintController& hints = *FindInScene<HintController>();
  hints.charge = false;
  hints.SetSearch(MakeFrameHintSearch());
  Press(HarmlessMove());
  run.PressKey(Key::Z);
  run.Step();
  Settle();
  ASSERT_EQ(Session().MovesLeft(), static_cast<int32_t>(best.moves.size()));
  hints.RequestHint();
  ASSERT_TRUE(run.RunUntil([&] { return !hints.Pending(); }, 300));
  ASSERT_TRUE(hints.LastHint());
  EXPECT_EQ(hints.LastHint()->status, HintStatus::Move);
  EXPECT_EQ(hints.LastHint()->optimum, static_cast<int32_t>(best.moves.size()));
  ASSERT_TRUE(hints.ShownMove());
  BoardModel next = *Session().Board();
  ASSERT_TRUE(Move(next, *hints.ShownMove()));
  EXPECT_EQ(railslide::Solve(next).moves.size() + 1, best.moves.size()) << "not an optimal move";
}

// A held drag is one move: the finger that goes on moving after the swipe slides nothing else.
TEST_F(PlaySessionTest, AHeldDragSlidesOneTile) {
  Start(0);
  const GridPos d = Solution().front();
  const engine::Vec2 from{270, 480};
  const engine::Vec2 step = 30.0f * engine::Vec2(static_cast<float>(d.x), static_cast<float>(d.y));
  run.MouseDown(from);
  for (int i = 1; i <= 12; ++i) run.MouseMove(from + static_cast<float>(i) * step, i);
  run.Steps(14);
  run.MouseUp(from + 12.0f * step);
  run.Step();
  Settle();
  run.Steps(30);
  EXPECT_EQ(Counter().MovesCount(), 1);
  EXPECT_EQ(BoardView().QueuedMoves(), 0u);
}

// What waits behind a slide is dropped when a waiting move is refused and on an undo.
TEST_F(PlaySessionTest, WaitingMovesAreDroppedByARefusalAndByUndo) {
  Start(1);  // its empty slot starts in a corner, so some moves are refused
  // A first move, then one the board it makes refuses, then one that board would take.
  const GridPos all[] = {GridPos::Right(), GridPos::Left(), GridPos::Up(), GridPos::Down()};
  std::optional<GridPos> first, refused, taken;
  for (GridPos m : all) {
    BoardModel after = *Session().Board();
    if (first || !Move(after, m)) continue;
    refused.reset();
    taken.reset();
    for (GridPos d : all) {
      BoardModel copy = after;
      (Move(copy, d) ? taken : refused) = d;
    }
    if (refused && taken) first = m;
  }
  ASSERT_TRUE(first);
  run.PressKey(KeyFor(*first));
  run.Step();
  ASSERT_TRUE(BoardView().Sliding());
  run.PressKey(KeyFor(*refused));
  run.Step();
  run.PressKey(KeyFor(*taken));
  run.Step();
  EXPECT_EQ(BoardView().QueuedMoves(), 2u);
  Settle();
  run.Steps(20);
  EXPECT_EQ(Counter().MovesCount(), 1) << "the move behind the refused one was played";
  EXPECT_EQ(BoardView().QueuedMoves(), 0u);

  const int32_t before = Counter().MovesCount();
  run.PressKey(KeyFor(HarmlessMove()));
  run.Step();
  ASSERT_TRUE(BoardView().Sliding());
  run.PressKey(KeyFor(HarmlessMove()));
  run.Step();
  run.PressKey(Key::Z);
  run.Step();
  Settle();
  run.Steps(20);
  EXPECT_EQ(Counter().MovesCount(), before) << "the undo took the move back and what waited";
}

// Keys that land in one frame, as a fast typist's do, are each a move, in their order.
TEST_F(PlaySessionTest, KeysWithinOneFrameAreEachAMove) {
  Start(0);
  const std::vector<GridPos> line = Solution();
  for (GridPos d : line) {
    run.KeyDown(KeyFor(d));
    run.KeyUp(KeyFor(d));
  }
  ASSERT_TRUE(run.RunUntil([&] { return Session().Solved(); }, 30 * 10));
  EXPECT_EQ(Counter().MovesCount(), static_cast<int32_t>(line.size()));
}

// With reduced motion the closing's ride is over sooner.
TEST_F(PlaySessionTest, ReducedMotionShortensTheRide) {
  int frames[2] = {0, 0};
  for (const bool reduced : {false, true}) {
    engine::PlayerOptions::SetReducedMotion(reduced);
    Start(0);
    SolveWithKeys();
    while (!BoardView().WindowWaiting() && frames[reduced] < 30 * 20) {
      run.Step();
      ++frames[reduced];
    }
  }
  EXPECT_LT(frames[1] * 10, frames[0] * 7) << frames[1] << " frames reduced, " << frames[0];
}

// A tap during the closing's ride opens the result at once; left alone it comes after the ride.
TEST_F(PlaySessionTest, ATapDuringTheRideOpensTheResultAtOnce) {
  for (const bool tap : {false, true}) {
    SCOPED_TRACE(tap);
    Start(0);
    SolveWithKeys();
    run.Steps(20);  // into the ride
    ASSERT_TRUE(BoardView().Riding());
    ASSERT_FALSE(BoardView().WindowWaiting());
    if (tap) run.Tap({270, 600});
    const bool soon = run.RunUntil([&] { return BoardView().WindowWaiting(); }, 3);
    EXPECT_EQ(soon, tap);
    ASSERT_TRUE(run.RunUntil([&] { return BoardView().WindowWaiting(); }, 30 * 20));
    EXPECT_FALSE(BoardView().Riding());
  }
}

// NEXT counts the automatic advance down, and a touch of the window stops it: then, as with
// NEXT LEVEL: ON NEXT, the window waits for NEXT however long the player reads it.
TEST_F(PlaySessionTest, TheResultWindowCountsDownAndWaitsOnceTouched) {
  for (const bool onNext : {false, true}) {
    SCOPED_TRACE(onNext);
    engine::PlayerOptions::SetNextLevelOnNext(onNext);
    Start(0);
    const Level* level = BoardView().currentLevel;
    SolveWithKeys();
    run.Tap({270, 600});
    ASSERT_TRUE(run.RunUntil([&] { return Window()->ActiveSelf(); }, 5));
    if (!onNext) {
      EXPECT_EQ(NextCaption(), "NEXT (2)");
      run.RunSeconds(1.0);
      EXPECT_EQ(NextCaption(), "NEXT (1)");
      run.MouseDown({270, 500});
      run.MouseUp({270, 500}, 1);
      run.Steps(2);
    }
    EXPECT_EQ(NextCaption(), "NEXT");
    EXPECT_EQ(Counter().CountdownLeft(), -1);
    run.RunSeconds(10.0);
    EXPECT_EQ(BoardView().currentLevel, level);
    EXPECT_TRUE(Window()->ActiveSelf());
    TapNode("Canvas/ResultWindow/Completed/Next");
    ASSERT_TRUE(run.RunUntil([&] { return BoardView().currentLevel != level; }, 10));
  }
}

// Left alone, the result window moves on by itself when its count reaches zero.
TEST_F(PlaySessionTest, LeftAloneTheResultMovesOnAfterItsCount) {
  Start(0);
  const Level* level = BoardView().currentLevel;
  SolveWithKeys();
  ASSERT_TRUE(run.RunUntil([&] { return Window()->ActiveSelf(); }, 30 * 20));
  ASSERT_TRUE(run.RunUntil([&] { return BoardView().currentLevel != level; },
                           30 * (kResultWindowSeconds + 1)));
}

}  // namespace
}  // namespace railslide
