// Rails objects, props, mines and gold bars: appearing, hiding, slots, turns and the pick-up.
#include <gtest/gtest.h>

#include <string>

#include "board_pieces_fixture.h"
#include "engine/framework/collider.h"

namespace railslide::testing {
namespace {

using PiecesTest = BoardPiecesTest;

// True when `on` is the only active graphic of the four; with nullptr, when all four are off. It
// reads each node's own flag, so an inactive parent does not change the answer.
bool OnlyGraphicOn(const RailsBehaviour& r, const Node* on) {
  for (const Node* g : {r.cross3Ref, r.cross4Ref, r.straightRef, r.turnRef}) {
    if (g->ActiveSelf() != (g == on)) return false;
  }
  return true;
}

TEST_F(PiecesTest, RailsInitShowsOnePieceAtAWorldTurnAndNoneKeepsTheTurn) {
  Node* parent = engine.ActiveScene().CreateNode("turned parent");
  // The 45 degree turn separates world from local angles: under this parent a world turn of 90 is
  // a local turn of 45, so a turn applied locally would fail the checks below.
  parent->SetEulerAngles({0, 45, 0});
  auto* rails = railsPool->Take<RailsBehaviour>({3, 0, 1});
  rails->Init(Rails::None, {0, 0, 0}, parent);

  const struct {
    Rails piece;
    // A pointer to member lets each row name the graphic it expects, to be looked up on the piece
    // under test.
    Node* RailsBehaviour::*graphic;
    float turn;
  } cases[] = {{Rails::Cross3, &RailsBehaviour::cross3Ref, 90},
               {Rails::Cross4, &RailsBehaviour::cross4Ref, 0},
               {Rails::Straight, &RailsBehaviour::straightRef, 180},
               {Rails::Turn, &RailsBehaviour::turnRef, 270}};
  for (const auto& c : cases) {
    // The parent is left out here, which keeps the one given in the first call. Passing nullptr
    // explicitly is different and detaches the piece.
    EXPECT_EQ(rails->Init(c.piece, {0, c.turn, 0}), rails);
    EXPECT_EQ(rails->currentRailsType, c.piece);
    EXPECT_TRUE(OnlyGraphicOn(*rails, rails->*c.graphic)) << static_cast<int>(c.piece);
    EXPECT_NEAR(rails->node().EulerAngles().y, c.turn, 1e-3f);  // world turn, whatever the parent
    EXPECT_EQ(rails->node().Parent(), parent);
  }
  // The 123 must be ignored: the 270 of the last row above stays.
  rails->Init(Rails::None, {0, 123, 0});
  EXPECT_EQ(rails->currentRailsType, Rails::None);
  EXPECT_TRUE(OnlyGraphicOn(*rails, nullptr));
  EXPECT_NEAR(rails->node().EulerAngles().y, 270.0f, 1e-3f);
}

TEST_F(PiecesTest, RailsInitWithoutParentMovesToTheSceneRootKeepingItsPlace) {
  Node* parent = engine.ActiveScene().CreateNode("parent");
  parent->SetPosition({10, 2, -4});
  parent->SetEulerAngles({0, 90, 0});
  auto* rails = railsPool->Take<RailsBehaviour>({1, 0, 5});
  // `true` keeps the world place, so the piece is still at {1, 0, 5} under a moved and turned
  // parent. Init must keep it there again when it detaches; carrying over the local values would
  // put it elsewhere.
  rails->node().SetParent(parent, true);
  rails->Init(Rails::Straight, {0, 0, 0}, nullptr);
  EXPECT_EQ(rails->node().Parent(), nullptr);
  const Vec3 p = rails->node().Position();
  EXPECT_NEAR(p.x, 1, 1e-4f);
  EXPECT_NEAR(p.y, 0, 1e-4f);
  EXPECT_NEAR(p.z, 5, 1e-4f);
}

TEST_F(PiecesTest, RailsAppearWhenLentHideOnceAndWithdrawWhenReturned) {
  auto* rails = railsPool->Take<RailsBehaviour>({0, 0, 0});
  rails->Init(Rails::Turn, {0, 90, 0});
  EXPECT_EQ(Fired(rails->node(), "Appear"), 1);
  BoardSignals::OnDisableEnvironment.Raise();
  BoardSignals::OnDisableEnvironment.Raise();
  EXPECT_EQ(Fired(rails->node(), "Hide"), 1);

  railsPool->ReturnAll();
  EXPECT_TRUE(OnlyGraphicOn(*rails, nullptr));
  EXPECT_EQ(railsPool->Take<RailsBehaviour>({0, 0, 0}), rails);  // lent again: registered again
  EXPECT_EQ(Fired(rails->node(), "Appear"), 2);
  railsPool->ReturnAll();
  BoardSignals::OnDisableEnvironment.Raise();
  EXPECT_EQ(Fired(rails->node(), "Hide"), 1);
}

TEST_F(PiecesTest, PropsAppearWithinSevenTenthsOfASecondUnlessReturnedFirst) {
  // Steps of 0.01 s turn the longest wait of 0.7 s into 70 frames.
  run.SetDt(0.01);
  // Start values outside the expected range, so the first sample replaces both.
  int earliest = 1000, latest = 0;
  for (int i = 0; i < 20; ++i) {
    Node* prop = propPool->Take({0, 0, 0});
    // Trigger counts outlast a loan, so each round compares with the count at its own start
    // instead of with zero.
    const int before = Fired(*prop, "Appear");
    int frames = 0;
    // The cap of 100 frames stops the loop if the trigger never comes, and the upper bound below
    // then fails.
    while (Fired(*prop, "Appear") == before && frames < 100) {
      run.Step();
      ++frames;
    }
    EXPECT_GE(frames, 1);   // never within the call
    EXPECT_LE(frames, 71);  // 0.7 s, plus the frame the wait resumes on
    earliest = std::min(earliest, frames);
    latest = std::max(latest, frames);
    propPool->ReturnAll();
  }
  EXPECT_GT(latest - earliest, 20);  // a scatter, not one delay

  Node* prop = propPool->Take({0, 0, 0});
  const int before = Fired(*prop, "Appear");
  // Returned before any frame has run, while the wait is still pending. The 100 frames that follow
  // are 1 s, longer than the longest wait, so a wait that was not cancelled would show.
  propPool->ReturnAll();
  run.Steps(100);
  EXPECT_EQ(Fired(*prop, "Appear"), before);
}

TEST_F(PiecesTest, PropsHideOnEveryRaiseUntilReturned) {
  Node* prop = propPool->Take({0, 0, 0});
  BoardSignals::OnDisableEnvironment.Raise();
  BoardSignals::OnDisableEnvironment.Raise();
  EXPECT_EQ(Fired(*prop, "Hide"), 2);
  propPool->ReturnAll();
  BoardSignals::OnDisableEnvironment.Raise();
  EXPECT_EQ(Fired(*prop, "Hide"), 2);
}

TEST_F(PiecesTest, FirstTwoMinesFillTheSlotsAndNewOnesRefillThemOnceTheOldAreGone) {
  // The fixture's pool made two mines at creation.
  ASSERT_TRUE(MineBehaviour::mineOneRef);
  // Both slot checks are fatal because the lines below dereference the slots.
  ASSERT_TRUE(MineBehaviour::mineTwoRef);
  EXPECT_EQ(&MineBehaviour::mineOneRef->node(), minePool->Object(0));
  EXPECT_EQ(&MineBehaviour::mineTwoRef->node(), minePool->Object(1));

  minePool->Take({0, 0, 0});
  minePool->Take({0, 0, 0});
  minePool->Take({0, 0, 0});  // the pool grows: a third mine takes no slot
  EXPECT_EQ(&MineBehaviour::mineOneRef->node(), minePool->Object(0));
  EXPECT_EQ(&MineBehaviour::mineTwoRef->node(), minePool->Object(1));

  // A reloaded scene makes new mines; the old slots read empty and are taken again.
  minePool->node().Destroy();
  // The frame lets the destruction take effect, after which the handles test as empty and the
  // index falls back to {-1, -1}, the value for having no mine.
  run.Step();
  EXPECT_FALSE(MineBehaviour::mineOneRef);
  EXPECT_EQ(MineBehaviour::FirstMineIndex(), (GridPos{-1, -1}));
  Node* pools = engine.ActiveScene().CreateNode("NewPools");
  // Two mines are built while the pool is being added, and each takes the first empty slot, so the
  // slots follow creation order without a frame in between.
  auto* fresh = pools->AddComponent<engine::ObjectPool>(
      "MineObject", engine::Template("Mine", [](Node& n) { n.AddComponent<MineBehaviour>(); }), 2);
  EXPECT_EQ(&MineBehaviour::mineOneRef->node(), fresh->Object(0));
  EXPECT_EQ(&MineBehaviour::mineTwoRef->node(), fresh->Object(1));
}

TEST_F(PiecesTest, MineIndicesUseTheNearestSlotAndTurnsAreLocal) {
  MineBehaviour::mineOneRef->node().SetPosition({2.5f, 0, 3.5f});
  MineBehaviour::mineTwoRef->node().SetPosition({-0.5f, 0, 0.49f});
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, while -0.5 and 0.49 both
  // become 0. Always rounding halves up would give 3 for the first.
  EXPECT_EQ(MineBehaviour::FirstMineIndex(), (GridPos{2, 4}));
  EXPECT_EQ(MineBehaviour::SecondMineIndex(), (GridPos{0, 0}));

  Node* parent = engine.ActiveScene().CreateNode("parent");
  // With the parent turned by 30, a local turn of 270 is a world turn of 300, so the check can
  // tell the two apart.
  parent->SetEulerAngles({0, 30, 0});
  MineBehaviour::mineOneRef->node().SetParent(parent);
  MineBehaviour::mineOneRef->UpdateRotation({0, 270, 0});
  EXPECT_NEAR(MineBehaviour::mineOneRef->node().LocalEulerAngles().y, 270.0f, 1e-3f);
}

TEST_F(PiecesTest, MineHidesOnEveryRaiseAndSkipsACellThatIsGone) {
  auto* mine = minePool->Take<MineBehaviour>({0, 0, 0});
  Node* other = engine.ActiveScene().CreateNode("cell");
  auto* cell = other->AddComponent<CellBehaviour>();
  mine->Init(cell);
  other->Destroy();
  run.Step();
  BoardSignals::OnDisableEnvironment.Raise();
  BoardSignals::OnDisableEnvironment.Raise();
  EXPECT_EQ(Fired(mine->node(), "Hide"), 2);
  minePool->ReturnAll();
  BoardSignals::OnDisableEnvironment.Raise();
  EXPECT_EQ(Fired(mine->node(), "Hide"), 2);
}

// A rider stand-in: a volume with a tag that a test moves by hand.
class GoldPickUp : public BoardPiecesTest {
 protected:
  // Rider and bar both get a radius of 0.3, so they touch when their centres are less than 0.6
  // apart.
  Node* Rider(const std::string& tag, Vec3 at) {
    Node* rider = engine.ActiveScene().CreateNode("rider");
    rider->tag = tag;
    rider->SetPosition(at);
    rider->AddComponent<engine::Collider>()->radius = 0.3f;
    return rider;
  }
  Node* Gold(Vec3 at) {
    Node* gold = goldPool->Take(at);
    gold->AddComponent<engine::Collider>()->radius = 0.3f;
    return gold;
  }
};

TEST_F(GoldPickUp, OnlyAVolumeTaggedExactlyPlayerCollects) {
  // Near misses of the tag: wrong case, a trailing space, another word and nothing at all. The
  // rider stands right on the bar, so the tag alone can prevent the pick-up.
  for (const char* tag : {"player", "Player ", "PLAYER", "Rider", ""}) {
    Node* gold = Gold({0, 0, 0});
    Node* rider = Rider(tag, {0, 0, 0});
    run.Steps(3);
    EXPECT_EQ(Fired(*gold, "Collect"), 0) << '"' << tag << '"';
    EXPECT_EQ(gold->Parent(), &goldPool->node());
    rider->Destroy();
    goldPool->ReturnAll(true);
    // Gives the destroyed rider a frame to disappear before the next round puts another in the
    // same spot.
    run.Step();
  }
}

TEST_F(GoldPickUp, AStillRiderTakesTheBarOnTheFrameAfterTheSecondMeasurement) {
  Node* gold = Gold({1, 0, 1});
  // The distance is 0.2 and never changes, so the second measurement is already no smaller than
  // the first and the watch ends there.
  Node* rider = Rider("Player", {1, 0, 1.2f});
  run.Step();  // contact: collect, first measurement
  EXPECT_EQ(Fired(*gold, "Collect"), 1);
  run.Step();  // second measurement: no nearer
  EXPECT_NE(gold->Parent(), rider);
  run.Step();
  EXPECT_EQ(gold->Parent(), rider);
  const Vec3 p = gold->Position();
  // Attaching keeps the world place: the bar stays at z = 1 and does not jump to the rider at 1.2.
  EXPECT_NEAR(p.z, 1, 1e-5f);  // attached where it stood
}

TEST_F(GoldPickUp, AnApproachingRiderTakesTheBarOnceItStopsGettingCloser) {
  Node* gold = Gold({0, 0, 0});
  // A distance of 0.55 is just inside the 0.6 at which the volumes touch, which leaves room to
  // come closer.
  Node* rider = Rider("Player", {0, 0, -0.55f});
  run.Step();  // contact; first measurement
  ASSERT_EQ(Fired(*gold, "Collect"), 1);
  // Closer on each of the next frames, then past the bar.
  for (float z : {-0.4f, -0.2f, 0.0f}) {
    rider->SetPosition({0, 0, z});
    run.Step();
    EXPECT_NE(gold->Parent(), rider) << z;
  }
  rider->SetPosition({0, 0, 0.2f});
  run.Step();  // farther: the watch ends here, the bar attaches on the next frame
  EXPECT_NE(gold->Parent(), rider);
  rider->SetPosition({0, 0, 0.4f});
  run.Step();
  EXPECT_EQ(gold->Parent(), rider);
  rider->SetPosition({0, 0, 3});
  // The bar stood at 0 and the rider at 0.4 when they were joined, so the bar trails by 0.4: 3 -
  // 0.4 = 2.6.
  EXPECT_NEAR(gold->Position().z, 2.6f, 1e-5f);  // it rides along
}

TEST_F(GoldPickUp, ARiderThatDiesDuringTheWatchLeavesTheBarWhereItIs) {
  Node* gold = Gold({0, 0, 0});
  Node* rider = Rider("Player", {0, 0, 0.1f});
  run.Step();
  rider->Destroy();
  // Three frames are more than a still rider needs to take the bar after contact, so an attachment
  // to the destroyed rider would have shown by now.
  run.Steps(3);
  EXPECT_EQ(gold->Parent(), &goldPool->node());
}

}  // namespace
}  // namespace railslide::testing
