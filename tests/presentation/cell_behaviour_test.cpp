// The cell tile: grid index from position, per-type set-up, the slide and its snap, closing.
#include <gtest/gtest.h>

#include <cmath>

#include "board_pieces_fixture.h"

namespace railslide::testing {
namespace {

using CellTest = BoardPiecesTest;

TEST_F(CellTest, IndexComesFromTheNodesWorldPositionRoundingHalvesToEven) {
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0 and -1.5 gives -2.
  // Plain rounding away from zero would give 3 for the first. World z becomes grid y, and height
  // is ignored, as the 9 and -2 show.
  const struct {
    Vec3 world;
    GridPos index;
  } cases[] = {
      {{2.5f, 0, 3.5f}, {2, 4}},
      {{-0.5f, 0, 1.49f}, {0, 1}},
      {{-1.5f, 9, 0.51f}, {-2, 1}},
      {{3, -2, 7}, {3, 7}},
  };
  CellBehaviour* cell = TakeCell({0, 0}, CellType::Movable);
  for (const auto& c : cases) {
    cell->node().SetPosition(c.world);
    EXPECT_EQ(cell->IndexPosition(), c.index) << c.world.x << ", " << c.world.z;
  }
}

TEST_F(CellTest, EmptyCellPositionFollowsTheLastEmptyCellAndMovesItAtOnce) {
  EXPECT_EQ(CellBehaviour::EmptyCellPosition(),
            (GridPos{-1, -1}));                 // none yet: a slot off the board
  CellBehaviour::SetEmptyCellPosition({3, 3});  // and writing is harmless

  CellBehaviour* first = TakeCell({0, 0}, CellType::Empty);
  CellBehaviour* second = TakeCell({2, 1}, CellType::Empty);
  // Both cells are of the empty type, but the static reference keeps just the latest one, so later
  // writes move that cell and leave the first where it was.
  EXPECT_EQ(CellBehaviour::emptyCell.Get(), second);
  EXPECT_EQ(CellBehaviour::EmptyCellPosition(), (GridPos{2, 1}));

  CellBehaviour::SetEmptyCellPosition({1, 3});
  // Writing the position moves the node itself without waiting for a frame: slot (1, 3) is world
  // (1, 0, 3).
  EXPECT_EQ(second->Position(), Vec3(1, 0, 3));
  EXPECT_EQ(CellBehaviour::EmptyCellPosition(), (GridPos{1, 3}));
  EXPECT_EQ(first->Position(), Vec3(0, 0, 0));
}

TEST_F(CellTest, InitChoosesLookRailsAndAttachmentsByTypeAndExtra) {
  const struct {
    CellType type;
    ExtraProperty extra;
    const char* material;
    bool movableLook, groundOn, railsOn, railsUnderCell, movable;
    int props, goldDelta;
    bool mines;
  } cases[] = {
      {CellType::Empty, ExtraProperty::Normal, "invisible", false, true, true, false, false, 0, 0,
       false},
      {CellType::Movable, ExtraProperty::Normal, "path", true, true, true, true, true, 0, 0, false},
      {CellType::Rails, ExtraProperty::Normal, "path", true, true, true, true, true, 0, 0, false},
      {CellType::Static, ExtraProperty::Normal, "ground", false, true, true, false, false, 1, 0,
       false},
      {CellType::Rails, ExtraProperty::Gold, "path", true, true, true, true, false, 0, 1, false},
      {CellType::Rails, ExtraProperty::Mine, "path", true, false, false, true, false, 0, 0, true},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(i++);
    for (engine::ObjectPool* p : {cellPool, propPool, goldPool, minePool}) p->ReturnAll(true);
    Node* elsewhere = engine.ActiveScene().CreateNode("elsewhere");
    CellBehaviour* cell = cellPool->Take<CellBehaviour>({1, 0, 2});
    RailsNode(*cell)->SetParent(elsewhere);  // only moving and rail tiles take their rails back
    cell->node().SetLocalScale({0.2f, 0.2f, 0.2f});

    cell->Init(c.type, c.extra, &level);

    EXPECT_EQ(cell->Type(), c.type);
    EXPECT_EQ(cell->node().LocalScale(), Vec3(1, 1, 1));
    ASSERT_TRUE(cell->meshRenderer->material);
    EXPECT_EQ(cell->meshRenderer->material->name, c.material);
    EXPECT_EQ(cell->TileMovableObject->ActiveSelf(), c.movableLook);
    EXPECT_EQ(cell->TileStaticObject->ActiveSelf(), !c.movableLook);
    EXPECT_EQ(Ground(*cell)->ActiveSelf(), c.groundOn);
    EXPECT_EQ(RailsNode(*cell)->ActiveSelf(), c.railsOn);
    EXPECT_EQ(RailsNode(*cell)->Parent() == &cell->node(), c.railsUnderCell);
    EXPECT_EQ(cell->railsBehaviourRef->currentRailsType, Rails::None);
    EXPECT_EQ(cell->IsMovable(), c.movable);
    EXPECT_EQ(cell->HasGoldBar(), c.extra == ExtraProperty::Gold);
    EXPECT_EQ(cell->IsMine(), c.extra == ExtraProperty::Mine);
    EXPECT_EQ(static_cast<int>(propPool->ActiveCount()), c.props);
    if (c.props == 1) {
      Node* prop = propPool->Object(0);
      EXPECT_EQ(prop->Parent(), &cell->node());
      EXPECT_EQ(prop->Position(), Vec3(1, 0, 2));
      const Vec3 turn = prop->LocalEulerAngles();
      EXPECT_NEAR(std::remainder(turn.y, 90.0f), 0.0f, 1e-3f);
      EXPECT_NEAR(turn.x, 0.0f, 1e-3f);
    }
    // Gold bars and mines stand on the cell without being put under it.
    EXPECT_EQ(goldPool->ActiveCount(), c.goldDelta == 1 ? 1u : 0u);
    if (c.goldDelta == 1) {
      EXPECT_EQ(cell->goldItemRef.Get(), goldPool->Object(0)->GetComponent<GoldItemBehaviour>());
      EXPECT_EQ(goldPool->Object(0)->Position(), Vec3(1, 0, 2));
      EXPECT_NE(goldPool->Object(0)->Parent(), &cell->node());
    } else {
      EXPECT_FALSE(cell->goldItemRef);
    }
    EXPECT_EQ(minePool->ActiveCount(), c.mines ? 1u : 0u);
    elsewhere->Destroy();
  }
}

TEST_F(CellTest, PropTurnsCoverTheFourQuarterTurns) {
  bool seen[4] = {};
  // If the turns are evenly spread, 40 draws miss one of the four about 4 times in 100,000, and
  // the fixture's seed makes the outcome repeatable.
  for (int i = 0; i < 40; ++i) {
    // The loop takes 40 cells and 40 props from pools created with 4 and 2, so each round gives
    // them back.
    propPool->ReturnAll(true);
    cellPool->ReturnAll();
    TakeCell({0, 0}, CellType::Static);
    const float y = propPool->Object(0)->LocalEulerAngles().y;
    // Rounding comes before the modulo, so 269.99 counts as quarter 3, and an angle just under 360
    // becomes 4 and folds onto quarter 0.
    const long k = std::lround(y / 90.0f) % 4;
    seen[k] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST_F(CellTest, AGoldCellReusedAsAPlainOneHasNoBarToHighlight) {
  TakeCell({0, 0}, CellType::Rails, ExtraProperty::Gold);
  CellBehaviour* reused = TakeCell({2, 0}, CellType::Movable);
  EXPECT_FALSE(reused->HasGoldBar());
  reused->HighlightGoldItem();  // no gold bar: nothing to ask, and no fault
}

TEST_F(CellTest, HighlightGoldItemAsksItsOwnBar) {
  CellBehaviour* cell = TakeCell({0, 0}, CellType::Rails, ExtraProperty::Gold);
  cell->HighlightGoldItem();
  EXPECT_EQ(Fired(cell->goldItemRef->node(), "Highlight"), 1);
}

TEST_F(CellTest, MoveCallsBackBeforeTheSnapWhichLandsOnTheGrid) {
  CellBehaviour* cell = TakeCell({1, 1}, CellType::Movable);
  cell->node().SetPosition({1.02f, 0.01f, 0.97f});  // left a little off by an earlier slide
  int callbacks = 0;
  GridPos indexAtCallback{};
  Vec3 positionAtCallback{};
  cell->Move(GridPos::Up(), [&] {
    ++callbacks;
    indexAtCallback = cell->IndexPosition();
    positionAtCallback = cell->Position();
  });
  EXPECT_EQ(Fired(cell->node(), "MoveUp"), 1);

  const int clipFrames = static_cast<int>(std::lround(kMoveClipLength / run.Dt()));
  run.Steps(clipFrames - 1);
  EXPECT_EQ(callbacks, 0);
  run.Step();  // the clip ends and calls back
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(indexAtCallback, (GridPos{1, 2}));   // already within half a cell of its slot
  EXPECT_NE(positionAtCallback, Vec3(1, 0, 2));  // but not snapped yet
  EXPECT_NE(cell->Position(), Vec3(1, 0, 2));
  run.Step();
  EXPECT_EQ(cell->Position(), Vec3(1, 0, 2));
  EXPECT_EQ(callbacks, 1);
}

TEST_F(CellTest, MoveFiresTheTriggerOfItsDirectionAndDownForAnythingElse) {
  const struct {
    GridPos direction;
    const char* trigger;
  } cases[] = {{{-1, 0}, "MoveLeft"},
               {{1, 0}, "MoveRight"},
               {{0, 1}, "MoveUp"},
               {{0, -1}, "MoveDown"},
               {{2, 3}, "MoveDown"}};
  for (const auto& c : cases) {
    CellBehaviour* cell = TakeCell({0, 0}, CellType::Movable);
    const int before = Fired(cell->node(), c.trigger);
    cell->Move(c.direction, nullptr);
    EXPECT_EQ(Fired(cell->node(), c.trigger), before + 1) << c.trigger;
  }
}

TEST_F(CellTest, SnapWaitingWhenTheCellIsReturnedIsDropped) {
  CellBehaviour* cell = TakeCell({0, 0}, CellType::Movable);
  cell->Move(GridPos::Right(), nullptr);
  // Stops on the frame where the clip ends, with the snap still due on the next one. The cell is
  // then near (0.97, 0.05, 0.02); a snap that still ran would put it at (1, 0, 0).
  run.Steps(static_cast<int>(std::lround(kMoveClipLength / run.Dt())));
  const Vec3 leftAt = cell->Position();
  cellPool->ReturnAll();
  run.Steps(2);
  EXPECT_EQ(cell->Position(), leftAt);
}

TEST_F(CellTest, FinalAnimationPlaysOncePerBoardEvenIfInitialisedTwice) {
  CellBehaviour* a = TakeCell({0, 0}, CellType::Movable);
  a->Init(CellType::Movable, ExtraProperty::Normal, &level);  // a second Init must not double up
  CellBehaviour* b = TakeCell({1, 0}, CellType::Static);
  CellBehaviour* returned = TakeCell({2, 0}, CellType::Rails);
  returned->node().SetActive(false);  // back in the pool: withdrawn

  BoardSignals::OnFinalAnimation.Raise();
  BoardSignals::OnFinalAnimation.Raise();
  EXPECT_EQ(Fired(a->node(), "Final"), 1);
  EXPECT_EQ(Fired(b->node(), "Final"), 1);
  EXPECT_EQ(Fired(returned->node(), "Final"), 0);
  EXPECT_EQ(BoardSignals::OnFinalAnimation.Count(), 0u);
}

TEST_F(CellTest, RailCellsWithdrawFromTheEnvironmentEventWhenItIsRaised) {
  CellBehaviour* rail = TakeCell({0, 0}, CellType::Rails);
  TakeCell({1, 0}, CellType::Movable);
  // The rail cell and the two cells' own rails objects are registered; the moving cell is not.
  EXPECT_EQ(BoardSignals::OnDisableEnvironment.Count(), 3u);
  BoardSignals::OnDisableEnvironment.Raise();
  EXPECT_EQ(BoardSignals::OnDisableEnvironment.Count(), 0u);
  EXPECT_EQ(Fired(RailsNode(*rail)->GetComponent<RailsBehaviour>()->node(), "Hide"), 1);
}

TEST_F(CellTest, MineCellShowsItsFaceAgainOnlyWhenItsMineHides) {
  CellBehaviour* cell = TakeCell({2, 2}, CellType::Rails, ExtraProperty::Mine);
  Node* mine = minePool->Object(0);
  EXPECT_EQ(mine->Position(), Vec3(2, 0, 2));
  EXPECT_NE(mine->Parent(), &cell->node());
  EXPECT_FALSE(Ground(*cell)->ActiveSelf());
  EXPECT_FALSE(RailsNode(*cell)->ActiveSelf());

  BoardSignals::OnFinalAnimation.Raise();
  EXPECT_EQ(Fired(cell->node(), "Final"), 1);
  EXPECT_FALSE(Ground(*cell)->ActiveSelf());

  BoardSignals::OnDisableEnvironment.Raise();
  EXPECT_EQ(Fired(*mine, "Hide"), 1);
  EXPECT_TRUE(Ground(*cell)->ActiveSelf());
  EXPECT_EQ(cell->meshRenderer->material, invisibleMaterial);
  EXPECT_FALSE(RailsNode(*cell)->ActiveSelf());
  EXPECT_EQ(Fired(cell->node(), "Final"), 2);

  // The next board brings the face and the rails back.
  cellPool->ReturnAll();
  minePool->ReturnAll();
  cell = TakeCell({2, 2}, CellType::Rails);
  EXPECT_TRUE(Ground(*cell)->ActiveSelf());
  EXPECT_TRUE(RailsNode(*cell)->ActiveSelf());
}

TEST_F(CellTest, RenderersSwitchTheGroundFaceNode) {
  CellBehaviour* cell = TakeCell({0, 0}, CellType::Empty);
  cell->DisableRenderer();
  EXPECT_FALSE(Ground(*cell)->ActiveSelf());
  // Only the child with the face is switched. Turning off the cell's own node would also withdraw
  // it from the closing event, as happens when a cell returns to the pool.
  EXPECT_TRUE(cell->node().ActiveSelf());
  cell->EnableRenderer();
  EXPECT_TRUE(Ground(*cell)->ActiveSelf());
}

TEST_F(CellTest, UpdateRailsObjectSetsPieceAndTurnWithoutReparenting) {
  CellBehaviour* cell = TakeCell({0, 0}, CellType::Rails);
  // The turn is in degrees about each axis. It is compared with a small tolerance, because the
  // angle read back may differ slightly from the one set.
  cell->UpdateRailsObject(Rails::Turn, {0, 270, 0});
  EXPECT_EQ(cell->railsBehaviourRef->currentRailsType, Rails::Turn);
  EXPECT_TRUE(cell->railsBehaviourRef->turnRef->ActiveSelf());
  EXPECT_NEAR(RailsNode(*cell)->EulerAngles().y, 270.0f, 1e-3f);
  EXPECT_EQ(RailsNode(*cell)->Parent(), &cell->node());
}

}  // namespace
}  // namespace railslide::testing
