// Teaching by showing on the real game scene: the marker slides the right tile on level 1 until
// a real drag makes the first move, and the first gold and tunnel levels play their idea once;
// with reduced motion every marker stands still.
#include "content/teaching.h"

#include <gtest/gtest.h>

#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "board/solver.h"
#include "content/content.h"
#include "engine/core/node.h"
#include "engine/core/preferences.h"
#include "engine/framework/player_options.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "flow/scene_progress.h"
#include "tests/support/game_fixture.h"

namespace railslide {
namespace {

using engine::GridPos;
using engine::WorldPoint;

class TeachingTest : public testing::GameFixture {
 protected:
  Teaching& Teacher() { return *engine.ActiveScene().Find("Teaching")->GetComponent<Teaching>(); }
  engine::Node& Marker(const char* name) { return *engine.ActiveScene().Find(name); }
  // Where the marker stands along the swipe, 0 on the tile and 1 on the empty slot.
  float SwipeShare() {
    const WorldPoint p = Marker("SwipeMarker").Position();
    const WorldPoint from = engine::SlotToWorld(Teacher().SwipeTile());
    const GridPos d = Teacher().SwipeDirection();
    return (p.x - from.x) * static_cast<float>(d.x) + (p.z - from.z) * static_cast<float>(d.y);
  }
  int32_t FirstLevelWith(ExtraProperty extra) {
    const auto& levels = GameLevels().levels;
    for (size_t i = 0; i < levels.size(); ++i) {
      for (const auto& column : levels[i].extraProps) {
        for (const int32_t v : column.ints) {
          if (v == static_cast<int32_t>(extra)) return static_cast<int32_t>(i);
        }
      }
    }
    return -1;
  }
  engine::Vec2 OnScreen(WorldPoint p) {
    return engine::Vec2(engine.Render().MainCamera()->WorldToScreenPoint(p));
  }
};

TEST_F(TeachingTest, TheFirstLevelShowsTheRightSwipeUntilADragMakesTheFirstMove) {
  StartGame(0);
  run.Steps(30);
  LevelController& board = *FindInScene<LevelController>();
  const SolveResult solved = Solve(*board.Model());
  ASSERT_EQ(solved.status, SolveStatus::Solved);
  ASSERT_TRUE(Teacher().Swiping());
  EXPECT_EQ(Teacher().SwipeDirection(), solved.moves.front());
  EXPECT_EQ(Teacher().SwipeTile(), *board.Model()->EmptyCellPosition() - solved.moves.front());
  ASSERT_TRUE(Marker("SwipeMarker").ActiveSelf());
  // It moves, and only between the tile and the empty slot.
  float least = 2, most = -1;
  for (int i = 0; i < 40; ++i) {
    run.Step();
    least = std::min(least, SwipeShare());
    most = std::max(most, SwipeShare());
  }
  EXPECT_GE(least, 0.0f);
  EXPECT_LE(most, 1.0f);
  EXPECT_GT(most - least, 0.5f);

  // A drag on the tile the marker shows, over a few frames, as a finger moves.
  const GridPos d = Teacher().SwipeDirection();
  const engine::Vec2 from = OnScreen(engine::SlotToWorld(Teacher().SwipeTile()));
  const engine::Vec2 to =
      from + 120.0f * engine::Vec2(static_cast<float>(d.x), static_cast<float>(d.y));
  run.Steps(run.MouseDrag(from, to, 4) + 1);
  ASSERT_TRUE(run.RunUntil([&] { return board.session->MovesUsed() > 0; }, 60));
  run.Step();
  EXPECT_FALSE(Teacher().Swiping());
  EXPECT_FALSE(Marker("SwipeMarker").ActiveSelf());
  EXPECT_EQ(engine::Preferences::GetInt(kSwipeTaughtKey, 0), 1);

  // Learnt once: level 1 played again shows nothing.
  StartGame(0);
  run.Steps(30);
  EXPECT_FALSE(Teacher().Swiping());
  EXPECT_FALSE(Marker("SwipeMarker").ActiveSelf());
}

TEST_F(TeachingTest, WithReducedMotionTheSwipeMarkerStandsStill) {
  engine::PlayerOptions::SetReducedMotion(true);
  StartGame(0);
  run.Steps(5);
  ASSERT_TRUE(Teacher().Swiping());
  const float share = SwipeShare();
  for (int i = 0; i < 40; ++i) {
    run.Step();
    EXPECT_FLOAT_EQ(SwipeShare(), share);
  }
  EXPECT_GT(share, 0.0f);
  EXPECT_LT(share, 1.0f);
  engine::PlayerOptions::SetReducedMotion(false);
}

// The first gold level and the first tunnel level: once the overlay is tapped away, the cart
// plays the idea once and leaves; a level after them shows nothing.
TEST_F(TeachingTest, TheFirstGoldAndTunnelLevelsPlayTheirIdeaOnce) {
  const int32_t gold = FirstLevelWith(ExtraProperty::Gold);
  const int32_t tunnel = FirstLevelWith(ExtraProperty::Mine);
  ASSERT_GT(gold, 0);
  ASSERT_GT(tunnel, gold);
  for (const bool still : {false, true}) {
    engine::PlayerOptions::SetReducedMotion(still);
    for (const int32_t level : {gold, tunnel, tunnel + 1}) {
      StartGame(level);
      run.Steps(3);
      EXPECT_FALSE(Marker("TourMarker").ActiveSelf()) << "under the overlay, level " << level;
      run.Tap({270, 480});
      run.Steps(2);
      const bool teaches = level != tunnel + 1;
      EXPECT_EQ(Teacher().Touring(), teaches) << level;
      std::set<std::pair<float, float>> places;
      const int frames = static_cast<int>(Teaching::kTourSeconds * 30) + 10;
      for (int i = 0; i < frames; ++i) {
        run.Step();
        const WorldPoint p = Marker("TourMarker").Position();
        if (Teacher().Touring()) places.insert({p.x, p.z});
      }
      EXPECT_FALSE(Teacher().Touring()) << "once only, level " << level;
      EXPECT_FALSE(Marker("TourMarker").ActiveSelf()) << level;
      if (teaches) {
        EXPECT_EQ(places.size() == 1, still) << "level " << level << ", still " << still;
      }
    }
  }
  engine::PlayerOptions::SetReducedMotion(false);
}

}  // namespace
}  // namespace railslide
