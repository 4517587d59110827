// The pieces under the real board controller: a board built, played to a win and closed.
#include <gtest/gtest.h>

#include "board_pieces_fixture.h"
#include "engine/framework/collider.h"
#include "engine/render/camera.h"
#include "engine/render/trail_renderer.h"
#include "presentation/camera_controller.h"
#include "presentation/colors_controller.h"
#include "rider/player_controller.h"

namespace railslide::testing {
namespace {

// A 2 x 2 board won by one move: the rail tile at (1, 1) slides left into the empty slot and
// links the start slot (0, 0) to the finish slot (0, 1).
class BoardSceneTest : public BoardPiecesTest {
 protected:
  BoardSceneTest() {
    level.size = {2, 2};
    level.itemsShuffled = {Level::IntArray({2, 0}), Level::IntArray({3, 2})};
    level.extraProps = {Level::IntArray({0, 0}), Level::IntArray({0, 0})};
    level.items = level.itemsShuffled;
    level.maxMoves = 5;
    level.start = {0, 0};
    level.finish = {0, 1};

    engine.Input().SetScreenSize(600, 900);
    engine.BeginConstruction();
    engine::Scene& scene = engine.ActiveScene();
    Node* camera = scene.CreateNode("Camera");
    camera->SetPosition({0, 10, -5});
    camera->SetEulerAngles({60, 0, 0});
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<CameraController>();
    colors = scene.CreateNode("Colors")->AddComponent<ColorsController>();
    colors->groundColor = {0.3f, 0.3f, 0.3f, 1};
    colors->pathColor = {0.8f, 0.7f, 0.2f, 1};
    colors->staticColor = {0.2f, 0.5f, 0.2f, 1};
    colors->groundMaterial = groundMaterial;
    colors->pathCellMaterial = pathMaterial;
    colors->invisibleCellMaterial = invisibleMaterial;
    colors->staticCellMaterial = engine::MakeMaterial("static", {1, 1, 1, 1});
    Node* riderNode = scene.CreateNode("Rider");
    riderNode->tag = "Player";
    riderNode->AddComponent<engine::Animator>();
    riderNode->AddComponent<engine::Collider>()->radius = 0.3f;
    rider = riderNode->AddComponent<PlayerController>();
    rider->movementSpeed = 20;
    riderNode->CreateChild("Model")->AddComponent<engine::TrailRenderer>();
    engine.EndConstruction();
    run.Step();
  }

  CellBehaviour* Tile(GridPos p) const {
    return board->playgroud[static_cast<size_t>(p.x)][static_cast<size_t>(p.y)];
  }

  ColorsController* colors = nullptr;
  PlayerController* rider = nullptr;
};

TEST_F(BoardSceneTest, ABoardIsBuiltPlayedToAWinAndClosed) {
  board->Load(&level, {});
  ASSERT_EQ(board->playgroud.size(), 2u);
  EXPECT_EQ(CellBehaviour::EmptyCellPosition(), (GridPos{0, 1}));
  EXPECT_EQ(Tile({0, 0})->railsBehaviourRef->currentRailsType,
            Rails::Straight);  // start: open down
  EXPECT_TRUE(rider->node().ActiveSelf());
  EXPECT_EQ(rider->node().Position(), board->playerStartPath.front());
  EXPECT_EQ(propPool->ActiveCount(), 1u);  // the one static tile's prop

  run.RunSeconds(0.3);  // the fade-in is over and has hidden the empty slot's face
  EXPECT_FALSE(Ground(*Tile({0, 1}))->ActiveSelf());
  EXPECT_EQ(pathMaterial->color, colors->pathColor);
  run.RunSeconds(1.0);  // the camera has framed the board, the rider has driven the lead-in
  EXPECT_EQ(rider->node().Position(), board->playerStartPath.back());

  const Node* slider = &Tile({1, 1})->node();
  run.MouseDrag({300, 400}, {200, 400});  // a swipe left
  ASSERT_TRUE(run.RunUntil([&] { return session->MovesUsed() == 1; }, 10));
  ASSERT_TRUE(
      run.RunUntil([&] { return Fired(*slider, "Final") == 1; }, 30));  // solved and closing
  EXPECT_EQ(slider->Position(), Vec3(0, 0, 1));
  for (int x = 0; x < 2; ++x) {
    for (int y = 0; y < 2; ++y) EXPECT_EQ(Fired(Tile({x, y})->node(), "Final"), 1) << x << y;
  }

  const engine::Vec3 lastPoint = board->playerFinalPath.back();
  ASSERT_TRUE(
      run.RunUntil([&] { return engine::SamePoint(rider->node().Position(), lastPoint); }, 200));
  run.RunSeconds(0.2);
  EXPECT_EQ(Fired(RailsNode(*Tile({0, 0}))->GetComponent<RailsBehaviour>()->node(), "Hide"), 1);
  EXPECT_EQ(Fired(*propPool->Object(0), "Hide"), 1);
  EXPECT_EQ(pathMaterial->color, colors->groundColor);
  // Without a result window, the closing waits for whoever shows one to let go.
  EXPECT_TRUE(board->WindowWaiting());
  board->FinishClosing();
  run.Steps(2);
  EXPECT_EQ(railsPool->ActiveCount(), 0u);  // lead rails back in their pool
  EXPECT_EQ(propPool->ActiveCount(), 0u);
}

}  // namespace
}  // namespace railslide::testing
