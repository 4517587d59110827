// Hand-made templates and pools of board pieces, and a board controller, for presentation tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>
#include <memory>
#include <string_view>
#include <vector>

#include "board/scene/level_controller.h"
#include "board/scene/play_session.h"
#include "engine/backend/headless/headless_runner.h"
#include "engine/core/data_folder.h"
#include "engine/core/engine.h"
#include "engine/core/preferences.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/framework/animator.h"
#include "engine/framework/object_pool.h"
#include "engine/framework/settings.h"
#include "engine/framework/sound_player.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "presentation/board_signals.h"
#include "presentation/cell_behaviour.h"
#include "presentation/environment_behaviour.h"
#include "presentation/gold_item_behaviour.h"
#include "presentation/mine_behaviour.h"
#include "presentation/rails_behaviour.h"

namespace railslide::testing {

using engine::AnimationClip;
using engine::Animator;
using engine::GridPos;
using engine::Node;
using engine::Vec3;

// How many times `trigger` was fired on the animator of `n`.
inline int Fired(const Node& n, std::string_view trigger) {
  const Animator* a = n.GetComponent<Animator>();
  // A node without an animator counts as 0, so a caller expecting 0 can't tell it from an animator
  // that was never triggered.
  if (!a) return 0;
  const auto& h = a->TriggerHistory();
  // The history holds hashes, not names, so the trigger is hashed before the comparison. Every
  // entry counts, so a test that reuses a pooled object must compare with a count taken earlier.
  return static_cast<int>(std::count(h.begin(), h.end(), Animator::StringToHash(trigger)));
}

// Gives a clip with a name and a length but no keys or events; the caller adds those.
inline std::shared_ptr<AnimationClip> Clip(const char* name, float length) {
  auto c = std::make_shared<AnimationClip>();
  c->name = name;
  c->length = length;
  return c;
}

// A rails object: animator and the four graphics as children.
inline RailsBehaviour* BuildRails(Node& root) {
  // The animator is where Fired looks when a test asks whether the rails got their Hide trigger.
  root.AddComponent<Animator>();
  auto* rails = root.AddComponent<RailsBehaviour>();
  rails->cross3Ref = root.CreateChild("Cross3");
  rails->cross4Ref = root.CreateChild("Cross4");
  rails->straightRef = root.CreateChild("Straight");
  rails->turnRef = root.CreateChild("Turn");
  return rails;
}

// Move clips end short of the next slot and a little above the board, so the snap has something
// to correct; they call OnMovementComplete at their end, as the content's clips must.
constexpr float kMoveClipLength = 0.2f;
// Each part is far below half a cell, so the index is already right before the snap: a slide up
// from (1, 0, 1) ends at (0.97, 0.05, 2.02), which rounds to slot (1, 2).
inline const Vec3 kClipLeftover{-0.03f, 0.05f, 0.02f};

class BoardPiecesTest : public ::testing::Test {
 protected:
  BoardPiecesTest() {
    // Settings (vibration, volume) read the preference store: keep it out of the user's folder.
    dataDir = std::filesystem::temp_directory_path() /
              ("railslide-presentation-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    engine::DataFolder::SetOverride(dataDir.string());
    engine::Random::Seed(7);
    BoardSignals::OnFinalAnimation.Clear();
    BoardSignals::OnDisableEnvironment.Clear();
    groundMaterial = engine::MakeMaterial("ground", {0.5f, 0.5f, 0.5f, 1});
    pathMaterial = engine::MakeMaterial("path", {0.9f, 0.9f, 0.9f, 1});
    invisibleMaterial = engine::MakeMaterial("invisible", {0.5f, 0.5f, 0.5f, 0});

    engine::Scene& scene = engine.ActiveScene();
    Node* pools = scene.CreateNode("Pools");
    // The cell pool first: its copies are made before the pools they borrow from exist.
    cellPool = pools->AddComponent<engine::ObjectPool>("Cell", CellTemplate(), 4);
    propPool = pools->AddComponent<engine::ObjectPool>(
        "MovableEnvironment",
        engine::Template("Prop",
                         [](Node& n) {
                           n.AddComponent<Animator>();
                           n.AddComponent<EnvironmentBehaviour>();
                         }),
        2);
    goldPool = pools->AddComponent<engine::ObjectPool>(
        "GoldItem",
        engine::Template("Gold",
                         [](Node& n) {
                           n.AddComponent<Animator>();
                           n.AddComponent<GoldItemBehaviour>();
                         }),
        2);
    minePool =
        pools->AddComponent<engine::ObjectPool>("MineObject",
                                                engine::Template("Mine",
                                                                 [](Node& n) {
                                                                   n.AddComponent<Animator>();
                                                                   n.AddComponent<MineBehaviour>();
                                                                 }),
                                                2);
    railsPool = pools->AddComponent<engine::ObjectPool>(
        "RailsBehaviour", engine::Template("Rails", [](Node& n) { BuildRails(n); }), 2);

    Node* boardNode = scene.CreateNode("Board");
    board = boardNode->AddComponent<LevelController>();
    session = scene.CreateNode("Session")->AddComponent<PlaySession>();
    board->session = session;
    run.Step();  // first-frame callbacks
  }

  ~BoardPiecesTest() override {
    // The engine stops while the data folder is still redirected, so anything it stores on the way
    // out stays in the temporary folder, which is deleted last.
    engine.Shutdown();
    engine::DataFolder::Reset();
    std::filesystem::remove_all(dataDir);
  }

  engine::Template CellTemplate() {
    // The builder captures the fixture, so the template can be used only as long as the fixture
    // lives.
    return engine::Template("Cell", [this](Node& root) {
      auto* animator = root.AddComponent<Animator>();
      auto* cell = root.AddComponent<CellBehaviour>();
      Node* ground = root.CreateChild("Ground");
      cell->meshRenderer = ground->AddComponent<engine::MeshRenderer>();
      // These rails belong to the cell and are built as its child; they don't come from railsPool.
      cell->railsBehaviourRef = BuildRails(*root.CreateChild("Rails"));
      cell->TileMovableObject = root.CreateChild("MovableLook");
      cell->TileStaticObject = root.CreateChild("StaticLook");
      cell->groundMaterial = groundMaterial;
      cell->pathMaterial = pathMaterial;
      cell->invisibleMaterial = invisibleMaterial;

      const struct {
        const char* trigger;
        Vec3 step;
      } moves[] = {{"MoveLeft", {-1, 0, 0}},
                   {"MoveRight", {1, 0, 0}},
                   {"MoveUp", {0, 0, 1}},
                   {"MoveDown", {0, 0, -1}}};
      // Grid y runs along world z, so MoveUp adds 1 to z and world y is left for height.
      for (const auto& m : moves) {
        auto clip = Clip(m.trigger, kMoveClipLength);
        // The keys are offsets from where the cell stands when the slide begins, so one clip per
        // direction serves every slot.
        clip->relativePosition = true;
        clip->Pos(0, {0, 0, 0}).Pos(kMoveClipLength, m.step + kClipLeftover);
        // Bound to the cell built in this run of the builder, so each copy's clip calls back to
        // its own cell.
        clip->On(kMoveClipLength, engine::CallOn(cell, &CellBehaviour::OnMovementComplete));
        animator->AddState(m.trigger, clip);
      }
      auto final = Clip("Final", 0.3f);
      // Leaves the cell at scale 0. A reused cell would stay invisible if Init didn't set the
      // scale back to 1.
      final->Scl(0, {1, 1, 1}).Scl(0.3f, {0, 0, 0});
      animator->AddState("Final", final);
    });
  }

  CellBehaviour* TakeCell(GridPos slot, CellType type,
                          ExtraProperty extra = ExtraProperty::Normal) {
    // The cell is placed before Init, because Init puts props, gold bars and mines at the cell's
    // position.
    auto* cell = cellPool->Take<CellBehaviour>(engine::SlotToWorld(slot));
    cell->Init(type, extra, &level);
    return cell;
  }

  // The face is a child node with its own active state, so it can be hidden while the cell stays
  // active.
  static Node* Ground(const CellBehaviour& cell) { return &cell.meshRenderer->node(); }
  static Node* RailsNode(const CellBehaviour& cell) { return &cell.railsBehaviourRef->node(); }

  std::filesystem::path dataDir;
  engine::Engine engine;
  engine::HeadlessRunner run{engine, 0.05};
  engine::MaterialPtr groundMaterial, pathMaterial, invisibleMaterial;
  engine::ObjectPool* cellPool = nullptr;
  engine::ObjectPool* propPool = nullptr;
  engine::ObjectPool* goldPool = nullptr;
  engine::ObjectPool* minePool = nullptr;
  engine::ObjectPool* railsPool = nullptr;
  LevelController* board = nullptr;
  PlaySession* session = nullptr;
  // Passed to each cell by TakeCell. It stays at its defaults unless a derived fixture fills it
  // in.
  Level level;
};

}  // namespace railslide::testing
